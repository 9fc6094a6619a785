// The three commands of corvane-config and what they share.
#pragma once

#include <corvane/host/reference/configuration.h>
#include <corvane/host/reference/configuration_run.h>
#include <corvane/host/reference/property_catalogue.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace corvane::config {

// Exit statuses.
inline constexpr int kAllAccepted = 0;
inline constexpr int kNotAccepted = 1;
inline constexpr int kUsageOrInput = 2;

struct Options {
    bool json = false;
    std::string module = "v2";
};

// Output helpers (output.cpp).
bool ColourOn(FILE* stream);
std::string Paint(FILE* stream, const char* colour, const std::string& text);
void PrintFileErrors(FILE* stream, const std::string& file, const std::vector<host::reference::FileError>& errors);
void PrintFindings(FILE* stream, const std::string& file, const std::vector<host::reference::Finding>& findings);
nlohmann::json FileErrorsJson(const std::vector<host::reference::FileError>& errors);
nlohmann::json FindingsJson(const std::vector<host::reference::Finding>& findings);
// Reads and parses a configuration file: kAllAccepted, kNotAccepted (the
// file is no valid configuration: `errors`) or kUsageOrInput (it cannot be
// read; the message is on stderr).
int ReadConfiguration(const std::string& path, host::reference::Configuration* configuration,
                      std::vector<host::reference::FileError>* errors);
// Writes `report` to standard output (invalid UTF-8 replaced).
void PrintJson(const nlohmann::json& report);
// The progress bar on standard error for files of many items.
host::reference::RunOptions RunOptionsFor(const host::reference::Configuration& configuration, bool normalise);
// Loads the classes of the chosen module; false with a message on stderr.
bool LoadCatalogue(const Options& options, host::reference::PropertyCatalogue* catalogue);

int RunCheck(const Options& options, const std::vector<std::string>& files);
int RunFormat(const Options& options, const std::string& file, bool inPlace);
int RunDescribe(const Options& options, const std::vector<std::string>& names);

} // namespace corvane::config
