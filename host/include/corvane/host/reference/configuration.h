// A driver configuration as the reference host reads it from a file: the
// host's facts and a tree of items (channels holding devices), each item with
// its properties as assignment texts, byte for byte as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::host::reference {

// Where a text stands in the file: its line (from 1) and its byte range.
struct SourceSpan {
    std::size_t line = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// One assignment text of an item, e.g. Timeout="5:00".
struct PropertyLine {
    std::string text;
    SourceSpan span;
};

struct PortFact {
    std::string name;
    bool usable = true;
};

struct RedundancyFacts {
    std::uint32_t devices = 1;    // how many devices form the redundant group
    bool masterFollowing = false; // the master/following scheme may be chosen
    bool masterOptions = false;   // the settings of a master-less device apply
    std::uint32_t cables = 1;     // cables (items sharing the path) of a channel
};

// What the host knows about itself.
struct HostFacts {
    std::uint8_t platform = 0;           // host setting 5
    std::uint32_t millisecondForm = 0;   // host setting 4 (below 200: time-outs in milliseconds)
    std::uint32_t registerCount = 0;     // registers of a device (0: none reported)
    std::string validatorProgId;         // the mode-address validator component
    std::string deviceProtocol;          // the device's protocol text
    std::string protocolName;            // the channel's protocol name
    std::vector<std::string> takenNames; // names no item may take
    std::vector<PortFact> ports;
    RedundancyFacts redundancy;
    std::uint32_t firstAddress = 0;    // device addresses the host accepts:
    std::uint32_t lastAddress = 65535; // decimal numbers in this range
    struct Mask {
        std::uint16_t mask = 0;
        std::size_t line = 0;
    };
    std::map<std::string, Mask> platformMasks; // by key name, as written
    std::map<std::string, std::string> names;  // host name -> IPv4 address
    bool hasNameTable = false;                 // the file gives its own name table
};

struct ItemConfig {
    std::string name;
    std::size_t line = 0; // where the item's table starts
    bool followsMaster = false;
    std::optional<std::uint32_t> registerCount;
    std::vector<PropertyLine> properties;
    std::vector<ItemConfig> children; // the devices of a channel
};

struct Configuration {
    std::string path;
    std::string text; // the file as read
    HostFacts facts;
    std::vector<ItemConfig> channels;
    std::size_t itemCount = 0;
};

struct FileError {
    std::size_t line = 0; // 0: the file as a whole
    std::string message;
};

// Reads `text` (the contents of `path`). Returns false with the errors, each
// with its line, when the file is no valid configuration.
bool ParseConfiguration(std::string path, std::string text, Configuration* out, std::vector<FileError>* errors);

} // namespace corvane::host::reference
