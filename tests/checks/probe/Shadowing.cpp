// A local that hides another: a warning under the program's settings (-Wshadow).
int Shadowing(int value)
{
    int total = value;
    for (int i = 0; i < value; ++i) {
        int total = i;
        value -= total;
    }
    return total + value;
}
