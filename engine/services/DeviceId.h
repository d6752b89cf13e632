#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/ServiceEvents.h"

// The device's unique identifier.
class DeviceId {
public:
    virtual ~DeviceId() = default;
    virtual std::string UniqueIdentifier() = 0;
    static DeviceId* Current();
};

// A fixed identifier, for tests.
// Both report each query: "device", "uniqueIdentifier" {"id"}.
class FixedDeviceId : public DeviceId {
public:
    explicit FixedDeviceId(std::shared_ptr<EventSink> sink, std::string id = "test-device-0000")
        : m_sink(std::move(sink)), m_id(std::move(id)) {}
    std::string UniqueIdentifier() override;

private:
    std::shared_ptr<EventSink> m_sink;
    std::string m_id;
};

// Made once (32 hexadecimal digits from the system's random source) and kept in the file
// `device_id` of the user data dir; read back from there on later runs. A missing or broken file
// is replaced; when it cannot be written the identifier still holds for this run.
class StoredDeviceId : public DeviceId {
public:
    StoredDeviceId(std::shared_ptr<EventSink> sink, const std::filesystem::path& userDataDir)
        : m_sink(std::move(sink)), m_file(userDataDir / "device_id") {}
    std::string UniqueIdentifier() override;
    const std::filesystem::path& file() const { return m_file; }

private:
    std::string Load();
    std::shared_ptr<EventSink> m_sink;
    std::filesystem::path m_file;
    std::string m_id;
};
