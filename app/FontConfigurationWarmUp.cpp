#include "app/FontConfigurationWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

FontConfigurationWarmUp::FontConfigurationWarmUp()
{
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads the configuration itself when it first needs it.
    }
}

FontConfigurationWarmUp::~FontConfigurationWarmUp()
{
    if (m_thread.joinable()) m_thread.join();
}
