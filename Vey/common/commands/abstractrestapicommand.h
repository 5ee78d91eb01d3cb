#pragma once
// A command whose change is an HTTP POST of a JSON body to one address of the server; undo
// posts another body to another address. Replies are read as the server's result object and
// failures logged as warnings.
#include "common/commands/abstractsessioncommand.h"

#include "glimvane/core/variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>

namespace tessarine {

struct RestApiError {
    bool valid = false;
    bool success = false;
    int code = 0;
    QString text;
};

class VEY_EXPORT AbstractRestApiCommand : public QObject, public AbstractSessionCommand {
    Q_OBJECT
public:
    explicit AbstractRestApiCommand(QUndoCommand* parent = nullptr);
    ~AbstractRestApiCommand() override;

    void initVarMap(const QString& base, const QString& name, const QString& path,
                    const VariantMap& body);
    void init(const QString& base, const QString& name, const QString& path, QJsonObject body);
    // The base address comes from initVarMap or init, which go first.
    void setUndoVarMap(const QString& name, const QString& path, const VariantMap& body);
    void setUndo(const QString& name, const QString& path, QJsonObject body);

    virtual bool isUndoSupported() const;
    void redo() override;
    virtual void redoResult(QJsonObject reply);
    void undo() override;
    virtual void undoResult(QJsonObject reply);
    virtual void redoNetworkError(QNetworkReply::NetworkError error, QString text);
    virtual void undoNetworkError(QNetworkReply::NetworkError error, QString text);

    // The map as a JSON object, each value as the JSON it converts to.
    static QByteArray variantMapToQByteArray(const VariantMap& map);
    static RestApiError parseError(QJsonObject reply);

    QUrl requestUrl() const;
    QByteArray requestBody() const;

private:
    void post(const QUrl& url, const QByteArray& body, bool redoing);

    QString base_;
    QString name_;
    QUrl url_;
    QByteArray body_;
    QString undoName_;
    bool undoSupported_ = false;
    QUrl undoUrl_;
    QByteArray undoBody_;
};

} // namespace tessarine
