/*
 * Holds at most one open registry key and passes 32-bit reads and writes to its handle. Open must
 * succeed first; until then, and after CloseKey, both calls return ERROR_INVALID_HANDLE.
 */
#include "settings/RegistryKey.h"

RegistryKey::RegistryKey(Registry* registry) : registry_(registry) {}

RegistryKey::~RegistryKey() { CloseKey(); }

LSTATUS RegistryKey::Open(RegistryRoot root, const std::string& subKey) {
    CloseKey();
    if (!registry_) return ERROR_INVALID_HANDLE;
    std::unique_ptr<RegistryHandle> handle;
    const LSTATUS status = registry_->CreateKey(root, subKey, &handle);
    if (status == ERROR_SUCCESS && handle) handle_ = std::move(handle);
    // A success status that came without a handle is turned into an error, so ERROR_SUCCESS means
    // a key is held.
    return handle_ ? ERROR_SUCCESS : (status == ERROR_SUCCESS ? ERROR_INVALID_HANDLE : status);
}

void RegistryKey::CloseKey() { handle_.reset(); }

LSTATUS RegistryKey::QueryDword(const std::string& name, uint32_t* value) {
    if (!handle_) return ERROR_INVALID_HANDLE;
    uint32_t read = 0;
    const LSTATUS status = handle_->QueryValue(name, &read);
    // On failure the caller's variable keeps its value, such as a default.
    if (status == ERROR_SUCCESS && value) *value = read;
    return status;
}

LSTATUS RegistryKey::SetDword(const std::string& name, uint32_t value) {
    if (!handle_) return ERROR_INVALID_HANDLE;
    return handle_->SetValue(name, value);
}
