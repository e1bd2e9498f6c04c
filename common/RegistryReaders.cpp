#include "RegistryReaders.h"

#include <QByteArray>

#include <array>
#include <cstdint>

namespace {

/// One value of a key opened for a single read: opens the key, asks whether the value exists,
/// and closes the key on every path. The key is opened with full access: a user without that
/// right gets the defaults, as if the key were missing.
class RegistryValue {
public:
    RegistryValue(registry::HKEY root, const QString& key, const QString& name)
        : FName(name.toLocal8Bit()) {
        const QByteArray subKey = key.toLocal8Bit();
        if (registry::openKey(root, subKey.constData(), 0, registry::KEY_ALL_ACCESS, &FKey) !=
            registry::ERROR_SUCCESS) {
            FKey = nullptr;
            return;
        }
        FExists = registry::queryValue(FKey, FName.constData(), &FType, nullptr, &FSize) ==
                  registry::ERROR_SUCCESS;
    }
    ~RegistryValue() {
        if (FKey != nullptr)
            registry::closeKey(FKey);
    }
    RegistryValue(const RegistryValue&) = delete;
    RegistryValue& operator=(const RegistryValue&) = delete;

    /// The key could be opened and holds the value.
    bool Exists() const { return FExists; }
    std::uint32_t Type() const { return FType; }
    std::uint32_t Size() const { return FSize; }

    /// Reads the data into `size` bytes; false when the read fails or the data does not fit.
    bool Read(unsigned char* data, std::uint32_t& size, std::uint32_t& type) const {
        return registry::queryValue(FKey, FName.constData(), &type, data, &size) ==
               registry::ERROR_SUCCESS;
    }

private:
    QByteArray FName;
    registry::HKEY FKey = nullptr;
    bool FExists = false;
    std::uint32_t FType = registry::REG_NONE;
    std::uint32_t FSize = 0;
};

} // namespace

QString ReadRegistryString(registry::HKEY root, const QString& key, const QString& name,
                           const QString& fallback) {
    try {
        const RegistryValue value(root, key, name);
        if (!value.Exists())
            return fallback;
        if (value.Size() == 0)
            return QString();
        if (value.Type() != registry::REG_SZ && value.Type() != registry::REG_EXPAND_SZ)
            return fallback;
        QByteArray data(static_cast<qsizetype>(value.Size()), '\0');
        std::uint32_t size = value.Size();
        std::uint32_t type = registry::REG_NONE;
        if (!value.Read(reinterpret_cast<unsigned char*>(data.data()), size, type))
            return fallback;
        // The text ends at the first zero byte, or with the data if it was stored without one.
        return QString::fromLocal8Bit(data.constData(), qstrnlen(data.constData(), size));
    } catch (...) {
        return fallback;
    }
}

qint32 ReadRegistryInteger(registry::HKEY root, const QString& key, const QString& name,
                           qint32 fallback) {
    try {
        const RegistryValue value(root, key, name);
        if (!value.Exists())
            return fallback;
        // Shorter data fills the low bytes; the rest stay zero.
        std::array<unsigned char, 4> data{};
        std::uint32_t size = static_cast<std::uint32_t>(data.size());
        std::uint32_t type = registry::REG_NONE;
        if (!value.Read(data.data(), size, type) || type != registry::REG_DWORD)
            return fallback;
        const std::uint32_t number = data[0] | (data[1] << 8) | (data[2] << 16) |
                                     (static_cast<std::uint32_t>(data[3]) << 24);
        return static_cast<qint32>(number);
    } catch (...) {
        return fallback;
    }
}
