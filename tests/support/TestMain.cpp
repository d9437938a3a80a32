// Entry point of every test program (a program with a main() of its own calls vexotest::RunTestProgram).
#include "tests/support/VexoTestSupport.h"

int main(int argc, char **argv)
{
    return vexotest::RunTestProgram(argc, argv);
}
