/*
 * Carries one benchmark configuration to where it is used: into a connection string, into a viewer
 * connection, or as JSON to a child process and back. toJson and fromJson must agree on the member
 * names, so a new field has to be added to both.
 */
#include "Target.h"

#include "ConnectionString.h"
#include "THdbc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace bench {

QString Target::connectionString() const {
    return odbc::BuildConnectionString({{}, userName, password, driver, attributes});
}

// Only sets the properties; opening the connection is left to the caller. The attributes are
// assigned as a whole, not appended.
void Target::applyTo(THdbc& connection) const {
    connection.SetDriver(driver);
    connection.SetUserName(userName);
    connection.SetPassword(password);
    connection.Attributes() = attributes;
}

QByteArray Target::toJson() const {
    const QJsonObject object{{QStringLiteral("key"), key},
                             {QStringLiteral("title"), title},
                             {QStringLiteral("driver"), driver},
                             {QStringLiteral("user"), userName},
                             {QStringLiteral("password"), password},
                             {QStringLiteral("attributes"), QJsonArray::fromStringList(attributes)},
                             {QStringLiteral("table"), table}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Target Target::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that does not parse yields a null document, so this one test covers malformed input as
    // well as valid JSON of another type, such as an array.
    if (!document.isObject())
        throw std::runtime_error("the configuration on standard input is not a JSON object");
    const QJsonObject object = document.object();
    Target target;
    // A member that is missing or not a string reads as an empty string and raises nothing.
    target.key = object.value(QStringLiteral("key")).toString();
    target.title = object.value(QStringLiteral("title")).toString();
    target.driver = object.value(QStringLiteral("driver")).toString();
    target.userName = object.value(QStringLiteral("user")).toString();
    target.password = object.value(QStringLiteral("password")).toString();
    for (const auto& attribute : object.value(QStringLiteral("attributes")).toArray())
        target.attributes.append(attribute.toString());
    target.table = object.value(QStringLiteral("table")).toString();
    return target;
}

} // namespace bench
