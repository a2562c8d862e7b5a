// The program a window probe is linked into: every reference of the probe's
// source must be found, whether or not it is called.
int main()
{
    return 0;
}
