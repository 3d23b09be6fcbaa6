// A per-user store of keys holding named unsigned 32-bit values, the way the settings
// are kept: a key is created when it is opened and does not exist; a value is read back
// only when it is exactly one unsigned 32-bit number.
//
// Threads: main thread only. Ownership: a handle belongs to its caller and must be
// released before the Registry that made it. Several processes may use the same store at
// once: a write changes one value and keeps every other value (and anything else the
// store holds) as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

using LSTATUS = int32_t;
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_INVALID_DATA = 13;
inline constexpr LSTATUS ERROR_WRITE_FAULT = 29;

enum class RegistryRoot { CurrentUser };

// One open key.
class RegistryHandle {
public:
    virtual ~RegistryHandle() = default;
    // The value `name` into `*value`: ERROR_SUCCESS when it is stored as exactly one
    // unsigned 32-bit number; ERROR_FILE_NOT_FOUND when there is none; ERROR_INVALID_DATA
    // when it is something else (a text, a negative or larger number). `*value` is
    // written on success only.
    virtual LSTATUS QueryValue(const std::string& name, uint32_t* value) = 0;
    // Stores `value` under `name`, replacing whatever was there. ERROR_SUCCESS, or a
    // failure when it could not be stored (nothing changed then).
    virtual LSTATUS SetValue(const std::string& name, uint32_t value) = 0;
};

class Registry {
public:
    virtual ~Registry() = default;
    // Opens `subKey` ("A\B\C") under `root`, creating it when it does not exist, for
    // reading and writing, into `*key`. A failure (no such place can be made, or it
    // cannot be written) leaves `*key` empty.
    virtual LSTATUS CreateKey(RegistryRoot root, const std::string& subKey, std::unique_ptr<RegistryHandle>* key) = 0;
};
