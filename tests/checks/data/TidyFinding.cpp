// A fault clang-tidy must report (half of an odd count loses its half).
double Half(int count)
{
    return count / 2;
}
