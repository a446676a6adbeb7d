#pragma once
// A relayed message ("dispatch"): the payload of packet type 26 that the
// message server hands to the clients named in it.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace sardon::net {

struct TMervenDispath
{
    std::int32_t kind = 0;
    QList<QByteArray> blocks;     // each block's bytes after its own length field
    QList<QByteArray> recipients; // client names, Windows-1251
    std::optional<QByteArray> data; // the attached data

    QByteArray encode() const &;
    // Takes the attached data's storage and prepends the rest in its front room.
    QByteArray encode() &&;
    // Nothing (and the reason in error) when the bytes are not a whole
    // dispatch. The attached data refers to the bytes' storage
    // (QByteArray::fromRawData): it is valid while bytes lives unchanged.
    static std::optional<TMervenDispath> decode(const QByteArray &bytes, QString *error = nullptr);
    // A temporary would leave the attached data pointing at freed bytes.
    static std::optional<TMervenDispath> decode(QByteArray &&, QString * = nullptr) = delete;

private:
    QByteArray prefix() const;
};

// The payload of type 148 / -15 notices: the dispatch number, then (for -15) the error text.
struct TDispatchNotice
{
    std::int32_t number = 0;
    QByteArray text;

    QByteArray encode() const;
    static std::optional<TDispatchNotice> decode(const QByteArray &bytes);
};

} // namespace sardon::net
