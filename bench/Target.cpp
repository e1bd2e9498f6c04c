/*
 * Carries a configuration between processes as JSON and hands its connection settings to ODBC.
 * ToJson and FromJson are a pair that must agree on the name of every field. The settings leave in
 * two forms, as one connection string or set one by one on a THdbc, both from the same four
 * fields.
 */
#include "Target.h"

#include "ConnectionString.h"
#include "THdbc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace bench {

// The first field is left empty; the others are filled by position, so their order matters.
QString Target::ConnectionString() const {
    return odbc::buildConnectionString({{}, UserName, Password, Driver, Attributes});
}

// Replaces the connection's whole attribute list, so call it before connecting.
void Target::ApplyTo(THdbc& connection) const {
    connection.SetDriver(Driver);
    connection.SetUserName(UserName);
    connection.SetPassword(Password);
    connection.Attributes() = Attributes;
}

QByteArray Target::ToJson() const {
    const QJsonObject object{{QStringLiteral("key"), Key},
                             {QStringLiteral("title"), Title},
                             {QStringLiteral("driver"), Driver},
                             {QStringLiteral("user"), UserName},
                             {QStringLiteral("password"), Password},
                             {QStringLiteral("attributes"), QJsonArray::fromStringList(Attributes)},
                             {QStringLiteral("table"), Table},
                             {QStringLiteral("view"), View},
                             {QStringLiteral("rows"), Rows}};
    // The compact form has no line breaks.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Target Target::FromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Malformed JSON gives a null document, which is no object either, so it ends here too.
    if (!document.isObject())
        throw std::runtime_error("the configuration on standard input is not a JSON object");
    const QJsonObject object = document.object();
    // An absent key reads as an empty string or 0, even where Table and View start with a default,
    // so ToJson writes every field.
    Target target;
    target.Key = object.value(QStringLiteral("key")).toString();
    target.Title = object.value(QStringLiteral("title")).toString();
    target.Driver = object.value(QStringLiteral("driver")).toString();
    target.UserName = object.value(QStringLiteral("user")).toString();
    target.Password = object.value(QStringLiteral("password")).toString();
    for (const auto& attribute : object.value(QStringLiteral("attributes")).toArray())
        target.Attributes.append(attribute.toString());
    target.Table = object.value(QStringLiteral("table")).toString();
    target.View = object.value(QStringLiteral("view")).toString();
    // toInteger() keeps a 64-bit count exact, without a detour through double.
    target.Rows = object.value(QStringLiteral("rows")).toInteger();
    return target;
}

} // namespace bench
