// Passes the argument count to Shadowing and exits with its result.
int Shadowing(int value);

int main(int argc, char**)
{
    return Shadowing(argc);
}
