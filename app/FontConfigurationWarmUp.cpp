#include "app/FontConfigurationWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace {
// The warm-up of this run; made and waited for on the main thread only.
FontConfigurationWarmUp* s_current = nullptr;
} // namespace

FontConfigurationWarmUp::FontConfigurationWarmUp()
{
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads the configuration itself when it first needs it.
    }
    if (!s_current) s_current = this;
}

FontConfigurationWarmUp::~FontConfigurationWarmUp()
{
    join();
    if (s_current == this) s_current = nullptr;
}

void FontConfigurationWarmUp::waitUntilRead()
{
    if (s_current) s_current->join();
}

void FontConfigurationWarmUp::join()
{
    if (m_thread.joinable()) m_thread.join();
}
