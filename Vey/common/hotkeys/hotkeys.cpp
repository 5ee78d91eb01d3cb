/*
 * Keeps a map from action names to key sequences and creates QShortcut objects that take their
 * keys from it. The constructor fills the map with platform defaults and adds the undo and redo
 * shortcuts, which act on the session's undo stack. Later key changes pass through remap(), which
 * updates the map first and then the shortcuts recorded under that name. Loading and saving go
 * through the session's configuration and do nothing when there is no session or configuration.
 */
#include "common/hotkeys/hotkeys.h"

#include "common/config/configuration.h"
#include "common/session/session.h"

#include <QtCore/QDebug>
#include <QtGui/QShortcut>
#include <QtGui/QUndoStack>

namespace tessarine {

namespace {

// A plain function, because addShortcut takes a function pointer. The session and its stack are
// looked up at each activation, so the shortcut may exist before either of them does.
void undoAction() {
    if (Session* session = Session::instance())
        if (QUndoStack* stack = session->getQUndoStack())
            stack->undo();
}

void redoAction() {
    if (Session* session = Session::instance())
        if (QUndoStack* stack = session->getQUndoStack())
            stack->redo();
}

} // namespace

Hotkeys::Hotkeys(QObject* parent) : QObject(parent) { setDefaults(); }

void Hotkeys::setDefaults() {
    // The keymap has to be filled first: addShortcut returns null for a name without a mapping.
    m_keymap = defaultKeymap();
    addShortcut(QStringLiteral("undo"), &undoAction, Qt::WindowShortcut, nullptr);
    addShortcut(QStringLiteral("redo"), &redoAction, Qt::WindowShortcut, nullptr);
}

// Standard keys are resolved by Qt for the running platform, so the sequences differ between
// systems, and one that the platform does not define comes out empty.
QVariantMap Hotkeys::defaultKeymap() {
    const auto key = [](QKeySequence::StandardKey standard) {
        return QVariant::fromValue(QKeySequence(standard));
    };
    return {
        {QStringLiteral("undo"), key(QKeySequence::Undo)},
        {QStringLiteral("redo"), key(QKeySequence::Redo)},
        {QStringLiteral("copy"), key(QKeySequence::Copy)},
        {QStringLiteral("cut"), key(QKeySequence::Cut)},
        {QStringLiteral("paste"), key(QKeySequence::Paste)},
        {QStringLiteral("back"), key(QKeySequence::Back)},
        {QStringLiteral("delete"), key(QKeySequence::Delete)},
        {QStringLiteral("open"), key(QKeySequence::Open)},
        {QStringLiteral("save"), key(QKeySequence::Save)},
        {QStringLiteral("save_as"), key(QKeySequence::SaveAs)},
        {QStringLiteral("fullscreen"), key(QKeySequence::FullScreen)},
        {QStringLiteral("zoom_in"), key(QKeySequence::ZoomIn)},
        {QStringLiteral("zoom_out"), key(QKeySequence::ZoomOut)},
    };
}

// An unknown name yields an invalid QVariant, which cannot be converted, and so an empty sequence.
QKeySequence Hotkeys::mapping(const QString& name) const {
    const QVariant value = m_keymap.value(name);
    if (!value.canConvert<QKeySequence>())
        return {};
    return value.value<QKeySequence>();
}

void Hotkeys::addMapping(const QString& name, const QKeySequence& sequence) {
    m_keymap.insert(name, QVariant::fromValue(sequence));
}

QShortcut* Hotkeys::addShortcut(const QString& name, void (*action)(), Qt::ShortcutContext context,
                                QObject* parent) {
    if (!parent)
        parent = this->parent();
    if (!hasMapping(name))
        return nullptr;
    // A shortcut lives in a widget or window; without one there is nothing to attach it to.
    if (!parent) {
        qWarning() << "No parent for the shortcut" << name;
        return nullptr;
    }
    auto* shortcut = new QShortcut(mapping(name), parent);
    shortcut->setContext(context);
    connect(shortcut, &QShortcut::activated, action);
    // Recorded by name so that remap() can reach it; several shortcuts may share one name.
    m_shortcuts[name].append(shortcut);
    return shortcut;
}

void Hotkeys::remap(const QString& name, QKeySequence sequence) {
    // The map changes even when no shortcut has this name yet, so one added later starts with the
    // new key.
    addMapping(name, sequence);
    const auto found = m_shortcuts.constFind(name);
    if (found == m_shortcuts.constEnd())
        return;
    for (QShortcut* shortcut : *found)
        shortcut->setKey(sequence);
}

// Names that are not in the map keep their keys, so an empty map changes nothing. A value that
// does not convert to a key sequence sets an empty one.
void Hotkeys::remap(const QVariantMap& map) {
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        remap(it.key(), it.value().value<QKeySequence>());
}

// Pushes the current keymap to the shortcuts. The loop walks a copy because addMapping writes to
// m_keymap on the way.
void Hotkeys::remap() { remap(QVariantMap(m_keymap)); }

void Hotkeys::loadKeymapFromConfiguration() {
    Session* session = Session::instance();
    if (!session || !session->configuration())
        return;
    const QVariant stored = session->configuration()->value(KEYMAP);
    // A missing or wrongly typed setting becomes an empty map, which leaves the current keys in
    // place.
    remap(stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap());
}

void Hotkeys::saveKeymap() {
    Session* session = Session::instance();
    if (!session || !session->configuration())
        return;
    session->configuration()->setValue(KEYMAP, m_keymap);
}

} // namespace tessarine
