#pragma once
// Test helper: collects the Qt log messages emitted on any thread while it lives, with their
// type and category, and restores the previous message handler afterwards.
#include "qt_printers.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <mutex>
#include <utility>
#include <vector>

namespace tessarine::test {

class QtMessageCapture {
public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    QtMessageCapture() {
        {
            // Other threads may log right now: the capture they record into is set under the
            // lock they take.
            const std::lock_guard<std::mutex> lock(activeLock());
            active() = this;
        }
        m_previous = qInstallMessageHandler(&QtMessageCapture::record);
    }
    ~QtMessageCapture() {
        qInstallMessageHandler(m_previous);
        const std::lock_guard<std::mutex> lock(activeLock());
        active() = nullptr;
    }
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    std::vector<Message> messages() const {
        QMutexLocker lock(&m_lock);
        return m_messages;
    }
    // Messages of a type whose text contains the fragment.
    int count(QtMsgType type, const QString& fragment) const {
        int n = 0;
        for (const Message& message : messages())
            if (message.type == type && message.text.contains(fragment))
                ++n;
        return n;
    }
    bool contains(const QString& fragment) const {
        for (const Message& message : messages())
            if (message.text.contains(fragment))
                return true;
        return false;
    }

private:
    static QtMessageCapture*& active() {
        static QtMessageCapture* current = nullptr;
        return current;
    }
    static std::mutex& activeLock() {
        static std::mutex lock;
        return lock;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Held while recording, so that the capture cannot go meanwhile.
        const std::lock_guard<std::mutex> current(activeLock());
        QtMessageCapture* self = active();
        if (!self)
            return;
        QMutexLocker lock(&self->m_lock);
        self->m_messages.push_back(
            {type, QString::fromUtf8(context.category ? context.category : ""), text});
    }

    mutable QMutex m_lock;
    std::vector<Message> m_messages;
    QtMessageHandler m_previous = nullptr;
};

} // namespace tessarine::test
