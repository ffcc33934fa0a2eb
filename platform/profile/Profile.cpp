/*
 * Keeps typed settings in an IniDocument and gives the process two shared profiles, one for the
 * user and one for the machine. Reads look straight into the document, while a write edits a copy,
 * hands it to the backend's Commit() and adopts it if that succeeds. The shared profiles are made
 * lazily from paths built out of the registry key and the environment, so the key should be set
 * before the first use. One mutex guards the key and the two slots; it is released before the
 * caller works with the returned Profile.
 */
#include "platform/profile/Profile.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile/IniFormat.h"
#include "platform/system/Files.h"

namespace profile {
namespace {

// A settings file is a few kilobytes; anything near this is not ours.
constexpr std::size_t kMaxProfileBytes = 4u << 20;

// The shared behaviour of both backends: values live in an IniDocument; a backend decides
// where a changed document goes.
class DocumentProfile : public Profile {
public:
    explicit DocumentProfile(bool readOnly) : mReadOnly(readOnly) {}

    // The number in a string value is worked out at each read and the stored type stays String.
    // Text that ParseIniInt() refuses gives `def`, as does a binary value.
    int GetInt(std::string_view section, std::string_view key, int def) const override {
        const IniValue* v = mDoc.Find(section, key);
        if (!v) return def;
        if (v->type == IniValue::Type::Int) return v->intValue;
        if (v->type == IniValue::Type::String) {
            // A string holding a decimal number reads as that number.
            int n = 0;
            if (ParseIniInt(v->text, n)) return n;
        }
        return def;
    }

    // An integer is printed in signed decimal, so a file's 4294967295, held as -1, comes back as
    // "-1". A binary value has no text form and gives `def`.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def) const override {
        const IniValue* v = mDoc.Find(section, key);
        if (!v) return std::string(def);
        if (v->type == IniValue::Type::String) return v->text;
        if (v->type == IniValue::Type::Int) return std::to_string(v->intValue);
        return std::string(def);
    }

    // There is no conversion from the other types, and `out` keeps its old contents when the
    // answer is false.
    bool GetBinary(std::string_view section, std::string_view key,
                   std::vector<std::uint8_t>& out) const override {
        const IniValue* v = mDoc.Find(section, key);
        if (!v || v->type != IniValue::Type::Binary) return false;
        out = v->bytes;
        return true;
    }

    bool HasValue(std::string_view section, std::string_view key) const override {
        return mDoc.Find(section, key) != nullptr;
    }

    bool WriteInt(std::string_view section, std::string_view key, int value) override {
        IniValue v;
        v.type = IniValue::Type::Int;
        v.intValue = value;
        return Change(section, key, &v);
    }

    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override {
        IniValue v;
        v.type = IniValue::Type::String;
        v.text = std::string(value);
        return Change(section, key, &v);
    }

    bool WriteBinary(std::string_view section, std::string_view key,
                     const std::vector<std::uint8_t>& value) override {
        IniValue v;
        v.type = IniValue::Type::Binary;
        v.bytes = value;
        return Change(section, key, &v);
    }

    bool DeleteValue(std::string_view section, std::string_view key) override {
        return Change(section, key, nullptr);
    }

protected:
    // Stores the changed document; false leaves the previous one in force.
    virtual bool Commit(const IniDocument& doc) = 0;

    IniDocument mDoc;

private:
    // The single path for all writes and deletions; a null `value` means erase. The edit is made
    // on a copy and mDoc takes it over after Commit() succeeds, so a failed store leaves reads
    // answering what they did before. Deleting a value that Erase() does not find returns false
    // without a commit.
    bool Change(std::string_view section, std::string_view key, const IniValue* value) {
        if (mReadOnly) return false;
        IniDocument next = mDoc;
        if (value) {
            if (!next.Set(section, key, *value)) return false;
        } else if (!next.Erase(section, key)) {
            return false;
        }
        if (!Commit(next)) return false;
        mDoc = std::move(next);
        return true;
    }

    bool mReadOnly;
};

// Commit() has nothing to store, so Change() keeps the new document in mDoc alone.
class MemoryProfile final : public DocumentProfile {
public:
    explicit MemoryProfile(bool readOnly) : DocumentProfile(readOnly) {}

protected:
    bool Commit(const IniDocument&) override { return true; }
};

// The file is read once, in the constructor; later changes made to it by others are not picked up.
// If the read fails, the document stays empty and reads answer their defaults. Every commit writes
// the whole document, not just the changed value.
class FileProfile final : public DocumentProfile {
public:
    FileProfile(std::string path, bool readOnly) : DocumentProfile(readOnly), mPath(std::move(path)) {
        std::string text;
        if (platform::ReadSmallFile(mPath, text, kMaxProfileBytes)) mDoc.Parse(text);
    }

protected:
    bool Commit(const IniDocument& doc) override {
        return platform::WriteFileAtomically(mPath, doc.Serialize());
    }

private:
    std::string mPath;
};

// The process-wide state, owned here and reached through G(). Access to its members needs `mutex`
// held.
struct Globals {
    std::mutex mutex;
    std::string company;
    std::string application;
    std::unique_ptr<Profile> user;
    std::unique_ptr<Profile> system;
    bool userIsFallback = false;    // made before the registry key was known
    bool systemIsFallback = false;
};

Globals& G() {
    static Globals g;
    return g;
}

// $HOME counts only as an absolute path; otherwise the password database is asked, and /tmp is the
// last resort. The result is a std::string because getpwuid() returns storage that a later call
// may overwrite.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid())) {
        if (pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    }
    return "/tmp";
}

bool HasKey(const Globals& g) { return !g.company.empty() && !g.application.empty(); }

std::string RelativeName(const Globals& g) { return g.company + "/" + g.application + ".ini"; }

std::string UserPathLocked(const Globals& g) {
    if (!HasKey(g)) return {};
    // The XDG rule: a relative $XDG_CONFIG_HOME is invalid and ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = (config && config[0] == '/') ? config : HomeFolder() + "/.config";
    return base + "/" + RelativeName(g);
}

// $TW_SYSTEM_PROFILE wins even with no registry key set. Otherwise the folders are tried in order
// and the first existing file is taken. If none exists, the answer is the candidate in the first
// absolute folder, so callers still get a path to show or open.
std::string SystemPathLocked(const Globals& g) {
    const char* over = std::getenv("TW_SYSTEM_PROFILE");
    if (over && over[0]) return over;
    if (!HasKey(g)) return {};
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = (dirs && dirs[0]) ? dirs : "/etc/xdg";
    std::string first;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t colon = list.find(':', start);
        std::string dir = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // Moving past list.size() ends the loop after the last folder. For "/a:/b" start goes 0,
        // 3, 6, and 6 exceeds the length of 5.
        start = colon == std::string::npos ? list.size() + 1 : colon + 1;
        if (dir.empty() || dir[0] != '/') continue;
        std::string candidate = dir + "/" + RelativeName(g);
        if (first.empty()) first = candidate;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0) return candidate;
    }
    return first.empty() ? "/etc/xdg/" + RelativeName(g) : first;
}

// The profile in `slot`, made from its file on first use; before the registry key is known
// (no path) an empty memory stand-in that SetRegistryKey replaces.
template <typename PathFn>
Profile& Ensure(std::unique_ptr<Profile>& slot, bool& isFallback, PathFn pathOf, bool readOnly) {
    if (!slot) {
        // The path is worked out only for an empty slot, so later changes to the environment do
        // not move a profile already made.
        std::string path = pathOf();
        isFallback = path.empty();
        if (path.empty()) {
            slot = std::make_unique<MemoryProfile>(readOnly);
        } else {
            slot = CreateFileProfile(path, readOnly);
        }
    }
    return *slot;
}

// Both parts become path components: a '/' would add folders, "." or ".." would point elsewhere,
// and a NUL would cut the path short at c_str().
bool SafeKeyPart(std::string_view s) {
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string_view::npos &&
           s.find('\0') == std::string_view::npos;
}

}  // namespace

std::unique_ptr<Profile> CreateMemoryProfile() { return std::make_unique<MemoryProfile>(false); }

std::unique_ptr<Profile> CreateFileProfile(const std::string& path, bool readOnly) {
    return std::make_unique<FileProfile>(path, readOnly);
}

void SetRegistryKey(std::string_view company, std::string_view application) {
    Globals& g = G();
    std::lock_guard lock(g.mutex);
    // A refused pair leaves the earlier key and both profiles as they were.
    if (!SafeKeyPart(company) || !SafeKeyPart(application)) return;
    g.company = std::string(company);
    g.application = std::string(application);
    // Profiles made before the key was known were stand-ins; profiles tests installed stay.
    if (g.userIsFallback) g.user.reset();
    if (g.systemIsFallback) g.system.reset();
}

Profile& UserProfile() {
    Globals& g = G();
    std::lock_guard lock(g.mutex);
    return Ensure(g.user, g.userIsFallback, [&] { return UserPathLocked(g); }, false);
}

Profile& SystemProfile() {
    Globals& g = G();
    std::lock_guard lock(g.mutex);
    return Ensure(g.system, g.systemIsFallback, [&] { return SystemPathLocked(g); }, true);
}

std::string UserProfilePath() {
    Globals& g = G();
    std::lock_guard lock(g.mutex);
    return UserPathLocked(g);
}

std::string SystemProfilePath() {
    Globals& g = G();
    std::lock_guard lock(g.mutex);
    return SystemPathLocked(g);
}

// Clearing the flag is what keeps an installed profile in place when SetRegistryKey() runs later.
void SetProfilesForTesting(std::unique_ptr<Profile> user, std::unique_ptr<Profile> system) {
    Globals& g = G();
    std::lock_guard lock(g.mutex);
    if (user) {
        g.user = std::move(user);
        g.userIsFallback = false;
    }
    if (system) {
        g.system = std::move(system);
        g.systemIsFallback = false;
    }
}

// The registry key survives, so the next use reads the environment and the files again. References
// handed out before this call must not be used after it.
void ResetProfiles() {
    Globals& g = G();
    std::lock_guard lock(g.mutex);
    g.user.reset();
    g.system.reset();
    g.userIsFallback = g.systemIsFallback = false;
}

}  // namespace profile
