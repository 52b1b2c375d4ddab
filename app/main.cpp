// The main program: everything it does is in the application shell library.
#include "app/Startup.h"
#include "platform/controls/GuardedApplication.h"

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    return runMainProgram(app);
}
