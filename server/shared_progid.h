// The version-independent ProgID that both module builds write: it names
// the class of the module registered last. Unregistering one module must
// not take away a version-independent ProgID that names the other's class.
#pragma once

#include "server/class_identity.h"
#include "server/module_path.h"

namespace corvane::server {

class SharedProgIdKeeper {
public:
    // Notes the key of `identity`'s version-independent ProgID when its
    // CLSID names another class than `identity`'s.
    explicit SharedProgIdKeeper(const ClassIdentity& identity) noexcept;
    // Writes the noted key back as it was (after the class's script has
    // removed it); nothing when nothing was noted.
    void Restore() const noexcept;

private:
    using ValueText = FixedText<256>;

    FixedText<128> progId_;
    bool kept_ = false;
    bool hasDescription_ = false;
    bool hasCurVer_ = false;
    ValueText description_;
    ValueText clsid_;
    ValueText curVer_;
};

} // namespace corvane::server
