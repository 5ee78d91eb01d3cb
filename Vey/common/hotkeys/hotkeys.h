#pragma once
// The keymap (action name to key sequence) and the keyboard shortcuts made from it; a key
// change goes through the keymap to every shortcut of the same name.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtGui/QKeySequence>

class QShortcut;

namespace tessarine {

class VEY_EXPORT Hotkeys : public QObject {
    Q_OBJECT
public:
    explicit Hotkeys(QObject* parent = nullptr);

    void setDefaults();
    static QVariantMap defaultKeymap();

    QVariantMap keymap() const { return m_keymap; }
    bool hasMapping(const QString& name) const { return m_keymap.contains(name); }
    QKeySequence mapping(const QString& name) const;
    void addMapping(const QString& name, const QKeySequence& sequence);

    // Null when the keymap has no entry for the name. The shortcut is a child of parent, or
    // of this object's parent when parent is null.
    QShortcut* addShortcut(const QString& name, void (*action)(), Qt::ShortcutContext context,
                           QObject* parent);

    void remap(const QString& name, QKeySequence sequence);
    void remap(const QVariantMap& map);
    void remap();

    void loadKeymapFromConfiguration();
    void saveKeymap();

    QMap<QString, QList<QShortcut*>> shortcuts() const { return m_shortcuts; }
    QList<QShortcut*> shortcut(const QString& name) const { return m_shortcuts.value(name); }

private:
    QVariantMap m_keymap;
    QMap<QString, QList<QShortcut*>> m_shortcuts;
};

} // namespace tessarine
