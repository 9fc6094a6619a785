// Reading a configuration file: TOML through toml++, checked field by field
// so that every mistake is reported with its line.
#include <corvane/host/reference/configuration.h>

#include <algorithm>
#include <arpa/inet.h>
#include <limits>
#include <string_view>
#include <toml++/toml.h>
#include <utility>

namespace corvane::host::reference {
namespace {

// Turns toml++'s (line, column in code points) into byte offsets of the text.
// Positions are asked in file order, so each walk starts where the last ended.
class PositionMap {
public:
    explicit PositionMap(std::string_view text) : text_(text)
    {
        lineStarts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                lineStarts_.push_back(i + 1);
            }
        }
    }

    std::size_t Offset(std::size_t line, std::size_t column)
    {
        if (line == 0 || line > lineStarts_.size()) {
            return text_.size();
        }
        if (line != lastLine_ || column < lastColumn_) {
            lastLine_ = line;
            lastColumn_ = 1;
            lastOffset_ = lineStarts_[line - 1];
        }
        while (lastColumn_ < column && lastOffset_ < text_.size() && text_[lastOffset_] != '\n') {
            ++lastOffset_;
            // Continuation bytes belong to the character before them.
            while (lastOffset_ < text_.size() && (static_cast<unsigned char>(text_[lastOffset_]) & 0xC0) == 0x80) {
                ++lastOffset_;
            }
            ++lastColumn_;
        }
        return lastOffset_;
    }

private:
    std::string_view text_;
    std::vector<std::size_t> lineStarts_;
    std::size_t lastLine_ = 0;
    std::size_t lastColumn_ = 1;
    std::size_t lastOffset_ = 0;
};

class Reader {
public:
    Reader(std::string_view text, std::vector<FileError>* errors) : positions_(text), errors_(errors) {}

    void Error(const toml::node& at, std::string message)
    {
        errors_->push_back({at.source().begin.line, std::move(message)});
    }
    void Error(std::size_t line, std::string message) { errors_->push_back({line, std::move(message)}); }

    template <typename Unsigned> bool ReadUnsigned(const toml::node& node, const std::string& what, Unsigned* out)
    {
        const auto* number = node.as_integer();
        if (!number || number->get() < 0 ||
            static_cast<std::uint64_t>(number->get()) > std::numeric_limits<Unsigned>::max()) {
            Error(node,
                  what + " must be a whole number from 0 to " + std::to_string(std::numeric_limits<Unsigned>::max()));
            return false;
        }
        *out = static_cast<Unsigned>(number->get());
        return true;
    }
    bool ReadBool(const toml::node& node, const std::string& what, bool* out)
    {
        const auto* flag = node.as_boolean();
        if (!flag) {
            Error(node, what + " must be true or false");
            return false;
        }
        *out = flag->get();
        return true;
    }
    bool ReadString(const toml::node& node, const std::string& what, std::string* out)
    {
        const auto* text = node.as_string();
        if (!text) {
            Error(node, what + " must be a text");
            return false;
        }
        *out = text->get();
        return true;
    }

    void ReadHost(const toml::table& host, HostFacts* facts)
    {
        bool platform = false;
        bool millisecondForm = false;
        for (const auto& [key, node] : host) {
            const std::string name(key.str());
            if (name == "platform") {
                platform = ReadUnsigned(node, "platform", &facts->platform);
            } else if (name == "millisecond-form") {
                millisecondForm = ReadUnsigned(node, "millisecond-form", &facts->millisecondForm);
            } else if (name == "register-count") {
                ReadUnsigned(node, name, &facts->registerCount);
            } else if (name == "validator") {
                ReadString(node, name, &facts->validatorProgId);
            } else if (name == "device-protocol") {
                ReadString(node, name, &facts->deviceProtocol);
            } else if (name == "protocol-name") {
                ReadString(node, name, &facts->protocolName);
            } else if (name == "taken-names") {
                ReadTexts(node, name, &facts->takenNames);
            } else if (name == "ports") {
                ReadPorts(node, &facts->ports);
            } else if (name == "redundancy") {
                ReadRedundancy(node, &facts->redundancy);
            } else if (name == "addresses") {
                ReadAddresses(node, facts);
            } else if (name == "platform-masks") {
                ReadMasks(node, &facts->platformMasks);
            } else if (name == "names") {
                facts->hasNameTable = ReadNames(node, &facts->names);
            } else {
                Error(node, "unknown host fact \"" + name + "\"");
            }
        }
        const std::size_t line = host.source().begin.line;
        if (!platform && !host.contains("platform")) {
            Error(line, "the host fact \"platform\" (host setting 5) is missing");
        }
        if (!millisecondForm && !host.contains("millisecond-form")) {
            Error(line, "the host fact \"millisecond-form\" (host setting 4) is missing");
        }
    }

    void ReadTexts(const toml::node& node, const std::string& what, std::vector<std::string>* out)
    {
        const auto* list = node.as_array();
        if (!list) {
            Error(node, what + " must be a list of texts");
            return;
        }
        for (const auto& element : *list) {
            std::string text;
            if (ReadString(element, what + " entry", &text)) {
                out->push_back(std::move(text));
            }
        }
    }

    void ReadPorts(const toml::node& node, std::vector<PortFact>* ports)
    {
        const auto* list = node.as_array();
        if (!list || !list->is_array_of_tables()) {
            Error(node, "ports must be written as [[host.ports]] tables");
            return;
        }
        for (const auto& element : *list) {
            const auto& table = *element.as_table();
            PortFact port;
            bool named = false;
            for (const auto& [key, value] : table) {
                if (key.str() == "name") {
                    named = ReadString(value, "a port's name", &port.name);
                } else if (key.str() == "usable") {
                    ReadBool(value, "usable", &port.usable);
                } else {
                    Error(value, "unknown port fact \"" + std::string(key.str()) + "\"");
                }
            }
            if (!named && !table.contains("name")) {
                Error(table, "a port without a name");
            }
            ports->push_back(std::move(port));
        }
    }

    void ReadRedundancy(const toml::node& node, RedundancyFacts* facts)
    {
        const auto* table = node.as_table();
        if (!table) {
            Error(node, "redundancy must be a table");
            return;
        }
        for (const auto& [key, value] : *table) {
            const std::string name(key.str());
            if (name == "devices") {
                ReadUnsigned(value, name, &facts->devices);
            } else if (name == "master-following") {
                ReadBool(value, name, &facts->masterFollowing);
            } else if (name == "master-options") {
                ReadBool(value, name, &facts->masterOptions);
            } else if (name == "cables") {
                ReadUnsigned(value, name, &facts->cables);
            } else {
                Error(value, "unknown redundancy fact \"" + name + "\"");
            }
        }
    }

    void ReadAddresses(const toml::node& node, HostFacts* facts)
    {
        const auto* table = node.as_table();
        if (!table) {
            Error(node, "addresses must be a table with first and last");
            return;
        }
        for (const auto& [key, value] : *table) {
            if (key.str() == "first") {
                ReadUnsigned(value, "first", &facts->firstAddress);
            } else if (key.str() == "last") {
                ReadUnsigned(value, "last", &facts->lastAddress);
            } else {
                Error(value, "unknown address fact \"" + std::string(key.str()) + "\"");
            }
        }
    }

    void ReadMasks(const toml::node& node, std::map<std::string, HostFacts::Mask>* masks)
    {
        const auto* table = node.as_table();
        if (!table) {
            Error(node, "platform-masks must be a table of key names and masks");
            return;
        }
        for (const auto& [key, value] : *table) {
            std::uint16_t mask = 0;
            if (ReadUnsigned(value, "the platform mask of " + std::string(key.str()), &mask)) {
                (*masks)[std::string(key.str())] = {mask, value.source().begin.line};
            }
        }
    }

    bool ReadNames(const toml::node& node, std::map<std::string, std::string>* names)
    {
        const auto* table = node.as_table();
        if (!table) {
            Error(node, "names must be a table of host names and IPv4 addresses");
            return false;
        }
        for (const auto& [key, value] : *table) {
            std::string address;
            in_addr parsed{};
            if (!ReadString(value, "the address of " + std::string(key.str()), &address)) {
                continue;
            }
            if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
                Error(value, "\"" + address + "\" is no IPv4 address in dotted form");
                continue;
            }
            (*names)[std::string(key.str())] = std::move(address);
        }
        return true;
    }

    void ReadItems(const toml::node& node, const std::string& kind, const char* childKind, std::vector<ItemConfig>* out,
                   std::size_t* count)
    {
        const auto* list = node.as_array();
        if (!list || !list->is_array_of_tables()) {
            Error(node, kind + " items must be written as [[" + kind + "]] tables");
            return;
        }
        out->reserve(list->size());
        for (const auto& element : *list) {
            const auto& table = *element.as_table();
            ItemConfig item;
            item.line = table.source().begin.line;
            bool named = false;
            for (const auto& [key, value] : table) {
                const std::string name(key.str());
                if (name == "name") {
                    named = ReadString(value, "an item's name", &item.name);
                    if (named && item.name.empty()) {
                        Error(value, "an item's name must not be empty");
                    }
                } else if (name == "follows-master") {
                    ReadBool(value, name, &item.followsMaster);
                } else if (name == "register-count") {
                    std::uint32_t registers = 0;
                    if (ReadUnsigned(value, name, &registers)) {
                        item.registerCount = registers;
                    }
                } else if (name == "properties") {
                    ReadProperties(value, &item.properties);
                } else if (childKind && name == childKind) {
                    ReadItems(value, kind + "." + childKind, nullptr, &item.children, count);
                } else {
                    Error(value, "unknown item field \"" + name + "\"");
                }
            }
            if (!named && !table.contains("name")) {
                Error(item.line, "an item without a name");
            }
            ++*count;
            out->push_back(std::move(item));
        }
    }

    void ReadProperties(const toml::node& node, std::vector<PropertyLine>* out)
    {
        const auto* list = node.as_array();
        if (!list) {
            Error(node, "properties must be a list of assignment texts");
            return;
        }
        out->reserve(list->size());
        for (const auto& element : *list) {
            const auto* text = element.as_string();
            if (!text) {
                Error(element, "a property must be an assignment text such as 'Timeout=\"5\"'");
                continue;
            }
            const auto& where = element.source();
            PropertyLine line;
            line.text = text->get();
            line.span.line = where.begin.line;
            line.span.begin = positions_.Offset(where.begin.line, where.begin.column);
            line.span.end = positions_.Offset(where.end.line, where.end.column);
            out->push_back(std::move(line));
        }
    }

private:
    PositionMap positions_;
    std::vector<FileError>* errors_;
};

} // namespace

bool ParseConfiguration(std::string path, std::string text, Configuration* out, std::vector<FileError>* errors)
{
    out->path = std::move(path);
    out->text = std::move(text);
    errors->clear();
    toml::table root;
    try {
        root = toml::parse(out->text, out->path);
    } catch (const toml::parse_error& error) {
        errors->push_back({error.source().begin.line, std::string(error.description())});
        return false;
    }
    Reader reader(out->text, errors);
    const toml::node* host = root.get("host");
    if (!host || !host->is_table()) {
        reader.Error(host ? host->source().begin.line : 1, "the [host] table of host facts is missing");
    } else {
        reader.ReadHost(*host->as_table(), &out->facts);
    }
    for (const auto& [key, node] : root) {
        if (key.str() == "channel") {
            reader.ReadItems(node, "channel", "device", &out->channels, &out->itemCount);
        } else if (key.str() != "host") {
            reader.Error(node, "unknown section \"" + std::string(key.str()) + "\"");
        }
    }
    std::stable_sort(errors->begin(), errors->end(),
                     [](const FileError& a, const FileError& b) { return a.line < b.line; });
    return errors->empty();
}

} // namespace corvane::host::reference
