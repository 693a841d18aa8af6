// Placeholder definitions until the configuration reader lands.
#include "app/Config.h"

// Holds one Config for the whole process, built on first use; SetGlobalConfig assigns into it, so
// references already taken from GlobalConfig see the new settings.
Config::Config() {}
Config::Config(const std::string& directory) : startDirectory(directory) {}
void Config::ReadConfigFile(const std::string&) {}
void Config::ReadKeyMapFile(const std::string&) {}
int32_t KeyCodeFromName(const char*) { return 0; }
static Config& Storage() {
    static Config config;
    return config;
}
Config& GlobalConfig() { return Storage(); }
void SetGlobalConfig(const Config& config) { Storage() = config; }
