#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the program starts. Reading it
// (dozens of XML files) takes several milliseconds, and the first window cannot measure a word before
// it is done; read beside the loading of Qt's platform and the opening of the store, it is usually
// ready when first asked for. Should Qt ask first, fontconfig simply reads it there too.
class FontConfigurationWarmUp
{
public:
    FontConfigurationWarmUp();
    ~FontConfigurationWarmUp();

    FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
    FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;

private:
    std::thread m_thread;
};
