/*
 * Hands the command line to ServiceMain::run and returns its result as the exit code.
 */
#include "ServiceMain.h"

int main(int argc, char **argv)
{
    return ServiceMain::run(argc, argv);
}
