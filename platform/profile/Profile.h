#pragma once

// The registry substitute. The program's settings live under one application key
// (HKEY_CURRENT_USER\Software\<company>\<application>), made of sections of typed values.
// On Linux that key is an ini-style file in the user's config folder; the machine-wide values
// (HKEY_LOCAL_MACHINE's "Directory") come from the same file name under /etc/xdg.
// A write goes to a temporary file that is flushed and renamed, so an interrupted write
// loses nothing. Tests install in-memory profiles.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

class Profile {
public:
    virtual ~Profile() = default;

    // Reads answer the default when the section or value is missing or has another type
    // that cannot be read as the asked one (a string holding a decimal number reads as int).
    virtual int GetInt(std::string_view section, std::string_view key, int def) const = 0;
    virtual std::string GetString(std::string_view section, std::string_view key,
                                  std::string_view def) const = 0;
    virtual bool GetBinary(std::string_view section, std::string_view key,
                           std::vector<std::uint8_t>& out) const = 0;
    virtual bool HasValue(std::string_view section, std::string_view key) const = 0;

    // Writes report whether the value reached the backing store.
    virtual bool WriteInt(std::string_view section, std::string_view key, int value) = 0;
    virtual bool WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
    virtual bool WriteBinary(std::string_view section, std::string_view key,
                             const std::vector<std::uint8_t>& value) = 0;
    virtual bool DeleteValue(std::string_view section, std::string_view key) = 0;
};

// A profile kept in memory only; writes always succeed.
std::unique_ptr<Profile> CreateMemoryProfile();

// A profile backed by the ini-style file at `path` (read at creation, rewritten atomically
// on every write). `readOnly` refuses writes (the machine-wide file).
std::unique_ptr<Profile> CreateFileProfile(const std::string& path, bool readOnly = false);

// The user's profile of <company>/<application>: $XDG_CONFIG_HOME (default ~/.config)
// + "/<company>/<application>.ini". Set once by the application's registry-key step.
void SetRegistryKey(std::string_view company, std::string_view application);

// HKEY_CURRENT_USER's application key. Created on first use from the registry key set above
// (a memory profile when none was set).
Profile& UserProfile();
// HKEY_LOCAL_MACHINE's application key: /etc/xdg/<company>/<application>.ini, read only.
Profile& SystemProfile();

// Where the two files are (empty until the registry key is set). The machine-wide file is
// $TW_SYSTEM_PROFILE when that is set (tests, the build's run script); otherwise the first
// folder of $XDG_CONFIG_DIRS (default /etc/xdg) that holds <company>/<application>.ini.
std::string UserProfilePath();
std::string SystemProfilePath();

// Tests replace either profile (null leaves it as it is).
void SetProfilesForTesting(std::unique_ptr<Profile> user, std::unique_ptr<Profile> system);
// Forget both profiles, so the next use creates them again.
void ResetProfiles();

}  // namespace profile
