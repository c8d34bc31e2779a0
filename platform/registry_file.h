#pragma once
// The per-user registry: a text file of keys holding named string values,
// "<config folder>/registry.ini" (see UserConfigFolder):
//
//   [CLSID/{CA5843D5-18E4-453A-B12C-1F073CE570DF}]
//   @=FlashMain Class
//   InprocServer32=/usr/lib/tarnel/libTarnel.so
//
// "@" is a key's default value. Key and value names are compared without
// regard to ASCII letter case. In values, backslash and line breaks are
// written as \\, \n and \r.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarnel {

class RegistryFile {
public:
    // The file's path, "" when no configuration folder is known.
    static std::string DefaultPath();

    // A missing file reads as empty. False (with a message) for a file that
    // cannot be read or is not in this format; nothing is kept then.
    bool Load(const std::string& path, std::string* error);
    // Writes a new file beside the old one and renames it into place, so a
    // reader sees the old or the new content, never a mix. An empty registry
    // removes the file.
    bool Save(const std::string& path, std::string* error) const;

    std::optional<std::string> Value(std::string_view key, std::string_view name) const;
    // False for a key or name that cannot be stored (empty, line breaks,
    // brackets in keys, '=' in names).
    bool SetValue(std::string_view key, std::string_view name, std::string_view value);
    bool HasKey(std::string_view key) const;
    void RemoveKey(std::string_view key);
    bool Empty() const { return keys_.empty(); }

private:
    struct CaseLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Values = std::map<std::string, std::string, CaseLess>;
    std::map<std::string, Values, CaseLess> keys_;
};

// Holds an exclusive lock on the registry (a ".lock" file beside it) so that
// two programs registering at once do not lose each other's entries.
class RegistryLock {
public:
    explicit RegistryLock(const std::string& registryPath);
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace tarnel
