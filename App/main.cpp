/*
 * Hands the platform a factory that builds the application delegate on demand.
 */
#include "ApplicationMain.h"
#include "ZVAppDelegate.h"

int main(int argc, char *argv[])
{
    return Platform::applicationMain(argc, argv, [] { return std::make_unique<ZVAppDelegate>(); });
}
