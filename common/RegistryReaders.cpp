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
        : name_(name.toLocal8Bit()) {
        const QByteArray subKey = key.toLocal8Bit();
        if (registry::openKey(root, subKey.constData(), 0, registry::KEY_ALL_ACCESS, &key_) !=
            registry::ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        exists_ = registry::queryValue(key_, name_.constData(), &type_, nullptr, &size_) ==
                  registry::ERROR_SUCCESS;
    }
    ~RegistryValue() {
        if (key_ != nullptr)
            registry::closeKey(key_);
    }
    RegistryValue(const RegistryValue&) = delete;
    RegistryValue& operator=(const RegistryValue&) = delete;

    /// The key could be opened and holds the value.
    bool exists() const { return exists_; }
    std::uint32_t type() const { return type_; }
    std::uint32_t size() const { return size_; }

    /// Reads the data into `size` bytes; false when the read fails or the data does not fit.
    bool read(unsigned char* data, std::uint32_t& size, std::uint32_t& type) const {
        return registry::queryValue(key_, name_.constData(), &type, data, &size) ==
               registry::ERROR_SUCCESS;
    }

private:
    QByteArray name_;
    registry::HKEY key_ = nullptr;
    bool exists_ = false;
    std::uint32_t type_ = registry::REG_NONE;
    std::uint32_t size_ = 0;
};

} // namespace

QString ReadRegistryString(registry::HKEY Root, const QString& Key, const QString& Name,
                           const QString& Default) {
    try {
        const RegistryValue value(Root, Key, Name);
        if (!value.exists())
            return Default;
        if (value.size() == 0)
            return QString();
        if (value.type() != registry::REG_SZ && value.type() != registry::REG_EXPAND_SZ)
            return Default;
        QByteArray data(static_cast<qsizetype>(value.size()), '\0');
        std::uint32_t size = value.size();
        std::uint32_t type = registry::REG_NONE;
        if (!value.read(reinterpret_cast<unsigned char*>(data.data()), size, type))
            return Default;
        // The text ends at the first zero byte, or with the data if it was stored without one.
        return QString::fromLocal8Bit(data.constData(), qstrnlen(data.constData(), size));
    } catch (...) {
        return Default;
    }
}

qint32 ReadRegistryInteger(registry::HKEY Root, const QString& Key, const QString& Name,
                           qint32 Default) {
    try {
        const RegistryValue value(Root, Key, Name);
        if (!value.exists())
            return Default;
        // Shorter data fills the low bytes; the rest stay zero.
        std::array<unsigned char, 4> data{};
        std::uint32_t size = static_cast<std::uint32_t>(data.size());
        std::uint32_t type = registry::REG_NONE;
        if (!value.read(data.data(), size, type) || type != registry::REG_DWORD)
            return Default;
        const std::uint32_t number = data[0] | (data[1] << 8) | (data[2] << 16) |
                                     (static_cast<std::uint32_t>(data[3]) << 24);
        return static_cast<qint32>(number);
    } catch (...) {
        return Default;
    }
}
