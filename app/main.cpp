// The main program: everything it does is in the application shell library.
#include "app/FontConfigurationWarmUp.h"
#include "app/Startup.h"
#include "platform/controls/GuardedApplication.h"

int main(int argc, char** argv)
{
    const FontConfigurationWarmUp fonts;
    GuardedApplication app(argc, argv);
    return runMainProgram(app);
}
