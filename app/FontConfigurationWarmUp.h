#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the program starts. Reading it
// (dozens of XML files) takes several milliseconds, and the first window cannot measure a word before
// it is done; read beside the loading of Qt's platform and the opening of the store, it is usually
// ready when first asked for.
class FontConfigurationWarmUp
{
public:
    FontConfigurationWarmUp();
    ~FontConfigurationWarmUp();

    FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
    FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;

    // Waits until the living warm-up, if any, has read the configuration. Called before the first
    // word is measured: asked while the reading is under way, fontconfig does not wait for it but
    // reads the whole configuration a second time beside it.
    static void waitUntilRead();

private:
    void join();

    std::thread m_thread;
};
