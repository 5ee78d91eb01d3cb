/*
 * Keeps one set of wrappers for its whole life and changes only the objects they hold as rows of
 * the tree model come and go. The mappers report players, graphics cards and timecode sources,
 * while the model's own row signals cover the lists nested below the first player and the first
 * card. Players, cards, mappings and outputs are chosen by position, timecode sources by path. The
 * rows being shown are remembered as persistent indexes, against which later row changes are
 * checked. A mapper has to be made before it is given its row.
 */
#include "common/session/sceneobjectprovider.h"

#include "common/models/objecttreemodel.h"
#include "common/session/guidiscovery.h"
#include "common/session/guifeed.h"
#include "common/session/guimapping.h"
#include "common/session/guioutput.h"
#include "common/session/guiplayer.h"
#include "common/session/guishowconfiguration.h"
#include "common/session/guitimecodesource.h"
#include "common/session/jobs.h"
#include "common/session/storages.h"
#include "common/widgets/objectmapper.h"

#include "glimvane/core/path.h"
#include "glimvane/object/scene.h"

#include <QtCore/QDebug>

namespace tessarine {

namespace {

// An invalid row yields an empty variant and so null, which lets callers pass on a lookup that
// found nothing. The cast from void* is right only if the model stored exactly an Object*.
Object* rowObject(const QModelIndex& row) {
    return static_cast<Object*>(row.data(ObjectTreeModel::ObjectRole).value<void*>());
}

Scene* rowScene(const QModelIndex& row) {
    return static_cast<Scene*>(row.data(ObjectTreeModel::SceneRole).value<void*>());
}

// Binds the wrapper to the object unless it holds it already, so that a bound wrapper is not
// reset for nothing.
void bindTo(SceneObjectWrapper& wrapper, Scene* scene, Object* object) {
    wrapper.setScene(scene);
    // Null is passed on every time, even to a wrapper that holds nothing; only a non-null object
    // already held is skipped.
    if (!object || wrapper.object() != object)
        wrapper.setObject(object);
}

} // namespace

SceneObjectProvider::SceneObjectProvider(Scene* scene, ObjectTreeModel* model,
                                         AbstractPlaylistProvider*, AbstractMediaLibraryProvider*,
                                         QObject* parent)
    : QObject(parent), model_(model) {
    // The feeds are held by guarded pointers, which own nothing, so the destructor deletes them.
    // The others are shared and stay alive as long as a caller keeps a copy.
    previewFeed_ = new GUIFeed(nullptr);
    programFeed_ = new GUIFeed(nullptr);
    output1_ = std::make_shared<GUIOutput>(nullptr);
    output2_ = std::make_shared<GUIOutput>(nullptr);
    player_ = std::make_shared<GUIPlayer>(nullptr);
    previewMapping_ = std::make_shared<GUIMapping>(nullptr);
    programMapping_ = std::make_shared<GUIMapping>(nullptr);
    showConfiguration_ = std::make_shared<GUIShowConfiguration>(nullptr);
    storages_ = std::make_shared<Storages>(nullptr);
    jobs_ = std::make_shared<Jobs>(nullptr);
    ltcTimecodeSource_ = std::make_shared<GUITimecodeSource>(nullptr);
    generatorTimecodeSource_ = std::make_shared<GUITimecodeSource>(nullptr);
    discovery_ = std::make_shared<GUIDiscovery>(nullptr);

    previewFeed_->init();
    programFeed_->init();
    output1_->init();
    output2_->init();
    previewMapping_->init();
    programMapping_->init();
    showConfiguration_->init();
    ltcTimecodeSource_->init();
    generatorTimecodeSource_->init();
    discovery_->init();

    // The two collections take the scene itself rather than a row, so no mapper is made for them.
    storages_->setScene(scene);
    jobs_->setScene(scene);

    // Insertions and removals share a handler that needs only the parent: the list is read again
    // from its first row, not patched from the reported range.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent) { onRowsChanged(parent); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& parent) { onRowsChanged(parent); });
    // Needs a connection of its own: at this point the leaving rows can still be asked for their
    // objects, which is too late in rowsRemoved.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &SceneObjectProvider::onRowsAboutToBeRemoved);

    // Each find call uses the mapper made by its init call and must follow it. The configuration
    // and discovery mappers get their row inside init.
    initPlayerMapper();
    initOutputMapper();
    initConfigurationMapper();
    initTimecodeSourceMapper();
    initDiscoveryMapper();
    findPlayers();
    findOutputs();
    findTimecodeSources();
}

SceneObjectProvider::~SceneObjectProvider() {
    // The mappers go first, so that their rows do not reach the wrappers being let go.
    delete discoveryMapper_;
    delete timecodeSourceMapper_;
    delete showConfigurationMapper_;
    delete outputMapper_;
    delete playerMapper_;
    // The feeds are reached only through guarded pointers, which see them go.
    delete previewFeed_.data();
    delete programFeed_.data();
}

// The mapper is a child of this object. Deleting it earlier takes it off the child list, so the
// explicit deletes do not clash with the parent's cleanup.
ObjectMapper* SceneObjectProvider::makeMapper(const char* name) {
    auto* mapper = new ObjectMapper(this);
    mapper->setObjectName(QString::fromLatin1(name));
    return mapper;
}

void SceneObjectProvider::initPlayerMapper() {
    // Takes the old mapper's connections with it, so a second call does not make rows arrive
    // twice. The member must be null before the first call.
    delete playerMapper_;
    playerMapper_ = makeMapper("scenePlayerMapper");
    connect(playerMapper_, &ObjectMapper::objectAdded, this,
            [this](QObject*, const QModelIndex& row) { onPlayerAdded(row); });
    connect(playerMapper_, &ObjectMapper::objectRemoved, this,
            [this](QObject*, const QModelIndex& row) { onPlayerRemoved(row); });
}

void SceneObjectProvider::initOutputMapper() {
    delete outputMapper_;
    // No row is given here, so findOutputs has to follow whenever the mapper is made anew.
    outputMapper_ = makeMapper("sceneOutputMapper");
    connect(outputMapper_, &ObjectMapper::objectAdded, this,
            [this](QObject*, const QModelIndex& row) { onCardAdded(row); });
    connect(outputMapper_, &ObjectMapper::objectRemoved, this,
            [this](QObject*, const QModelIndex& row) { onCardRemoved(row); });
}

void SceneObjectProvider::initTimecodeSourceMapper() {
    delete timecodeSourceMapper_;
    timecodeSourceMapper_ = makeMapper("sceneTimecodeSourceMapper");
    connect(timecodeSourceMapper_, &ObjectMapper::objectAdded, this,
            [this](QObject*, const QModelIndex& row) {
                // Sources are told apart by path, not by position, so the scene and the object are
                // passed on instead of the row.
                addTimecodeSource(rowScene(row), rowObject(row));
            });
    connect(timecodeSourceMapper_, &ObjectMapper::objectRemoved, this,
            [this](QObject*, const QModelIndex& row) {
                removeTimecodeSource(rowScene(row), rowObject(row));
            });
}

void SceneObjectProvider::initConfigurationMapper() {
    delete showConfigurationMapper_;
    showConfigurationMapper_ = makeMapper("sceneShowConfigurationMapper");
    // sceneconnection.cpp counts this object among the fixed ones of every scene, so it is bound
    // once here and no signal of the mapper is connected.
    const QModelIndex row = model_->index(QStringLiteral("/device/showConfiguration"));
    showConfigurationMapper_->setModel(row);
    showConfiguration_->setScene(rowScene(row));
    showConfiguration_->setObject(rowObject(row));
}

void SceneObjectProvider::initDiscoveryMapper() {
    delete discoveryMapper_;
    discoveryMapper_ = makeMapper("sceneDiscoveryMapper");
    const QModelIndex row = model_->index(QStringLiteral("/device/system/discovery"));
    discoveryMapper_->setModel(row);
    discovery_->setScene(rowScene(row));
    discovery_->setObject(rowObject(row));
}

void SceneObjectProvider::findPlayers() {
    playerMapper_->setModel(model_->index(QStringLiteral("/device/players")));
}

// Only the cards are rows of this container; their outputs lie deeper and are followed through
// outputs_.
void SceneObjectProvider::findOutputs() {
    outputMapper_->setModel(model_->index(QStringLiteral("/device/system/gpus")));
}

void SceneObjectProvider::findTimecodeSources() {
    timecodeSourceMapper_->setModel(model_->index(QStringLiteral("/device/timecodes/sources")));
}

// The added row itself does not matter: a player arriving at row 1 leaves row 0 as it was, and
// bindFirstPlayer returns early.
void SceneObjectProvider::onPlayerAdded(const QModelIndex&) { bindFirstPlayer(); }

void SceneObjectProvider::bindFirstPlayer() {
    const QModelIndex players = playerMapper_->root();
    if (!players.isValid() || model_->rowCount(players) == 0)
        return;
    const QModelIndex row = model_->index(0, 0, players);
    // Both the mapper and the model's row signals lead here, so repeated calls must cost nothing.
    // The persistent index moves with its row: when a player is inserted ahead of the one shown,
    // playerRow_ becomes row 1, differs from row 0, and the new first player is bound.
    if (playerRow_ == row)
        return;
    Scene* scene = rowScene(row);
    Object* player = rowObject(row);
    // Returning before playerRow_ is set lets a later call try this row again.
    if (!player)
        return;
    playerRow_ = row;
    bindTo(*player_, scene, player);
    // The feeds are looked up only here, when the player shown changes, whereas the mappings are
    // followed further by onRowsChanged.
    bindTo(*previewFeed_, scene, player->findChildByName("preview", false));
    bindTo(*programFeed_, scene, player->findChildByName("program", false));
    mappings_ = model_->index(QStringLiteral("mappings"), row);
    bindMappings();
}

void SceneObjectProvider::onPlayerRemoved(const QModelIndex& row) {
    // Another player's row leaving does not unbind the player shown.
    if (playerRow_ != row)
        return;
    // An invalid index equals no valid row, so the next bindFirstPlayer binds whichever player is
    // then first.
    playerRow_ = QPersistentModelIndex();
    mappings_ = QPersistentModelIndex();
    previewFeed_->setObject(nullptr);
    programFeed_->setObject(nullptr);
    previewMapping_->setObject(nullptr);
    programMapping_->setObject(nullptr);
}

void SceneObjectProvider::bindMappings() {
    const QModelIndex mappings = mappings_;
    const int count = mappings.isValid() ? model_->rowCount(mappings) : 0;
    // Taken from the model because with an empty list there is no row to ask for it.
    Scene* scene = model_->scene();
    // Runs again at each change of the list. With one mapping the preview gets row 0 and the
    // program null; when a second arrives, bindTo leaves the preview alone and the program gets
    // row 1.
    bindTo(*previewMapping_, scene, count > 0 ? rowObject(model_->index(0, 0, mappings)) : nullptr);
    bindTo(*programMapping_, scene, count > 1 ? rowObject(model_->index(1, 0, mappings)) : nullptr);
    if (count > 1)
        qInfo() << "Adding mappings (targets =" << previewMapping_->target()
                << programMapping_->target() << ")";
    else
        qDebug() << "The player has" << count << "of its two mappings so far";
}

void SceneObjectProvider::onCardAdded(const QModelIndex&) { bindFirstCard(); }

void SceneObjectProvider::bindFirstCard() {
    const QModelIndex cards = outputMapper_->root();
    if (!cards.isValid() || model_->rowCount(cards) == 0)
        return;
    const QModelIndex row = model_->index(0, 0, cards);
    if (cardRow_ == row)
        return;
    // The card has no wrapper of its own; its row is kept only to recognise it later and to reach
    // its outputs.
    cardRow_ = row;
    outputs_ = model_->index(QStringLiteral("outputs"), row);
    bindOutputs();
}

void SceneObjectProvider::onCardRemoved(const QModelIndex& row) {
    if (cardRow_ != row)
        return;
    cardRow_ = QPersistentModelIndex();
    outputs_ = QPersistentModelIndex();
    // When the card's own row is the one leaving, onRowsAboutToBeRemoved passes over it, so the
    // outputs are let go here.
    output1_->setObject(nullptr);
    output2_->setObject(nullptr);
}

void SceneObjectProvider::bindOutputs() {
    const QModelIndex outputs = outputs_;
    const int count = outputs.isValid() ? model_->rowCount(outputs) : 0;
    Scene* scene = model_->scene();
    // Outputs past the second are ignored: of three, rows 0 and 1 are bound and row 2 is not
    // looked at.
    bindTo(*output1_, scene, count > 0 ? rowObject(model_->index(0, 0, outputs)) : nullptr);
    bindTo(*output2_, scene, count > 1 ? rowObject(model_->index(1, 0, outputs)) : nullptr);
    if (count == 0)
        qDebug() << "The graphics card has no outputs so far";
}

void SceneObjectProvider::onRowsChanged(const QModelIndex& parent) {
    // Two invalid indexes compare equal, so without this check a change at the top level would
    // match mappings_ or outputs_ while nothing is shown.
    if (!parent.isValid())
        return;
    // The first row of each list is the one shown: when it goes, the next one takes its place.
    if (parent == playerMapper_->root())
        bindFirstPlayer();
    else if (parent == outputMapper_->root())
        bindFirstCard();
    else if (parent == mappings_)
        bindMappings();
    else if (parent == outputs_)
        bindOutputs();
}

void SceneObjectProvider::onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
    if (!parent.isValid() || (parent != mappings_ && parent != outputs_))
        return;
    // A wrapper never holds an object that has left the scene: it lets go before the row does
    // and takes up what is left once the row is gone.
    for (int row = first; row <= last; ++row) {
        // If row 0 of two mappings leaves, the preview lets go here; after the removal
        // bindMappings gives it the remaining mapping, now row 0, and sets the program to null.
        Object* leaving = rowObject(model_->index(row, 0, parent));
        for (SceneObjectWrapper* wrapper : {static_cast<SceneObjectWrapper*>(previewMapping_.get()),
                                            static_cast<SceneObjectWrapper*>(programMapping_.get()),
                                            static_cast<SceneObjectWrapper*>(output1_.get()),
                                            static_cast<SceneObjectWrapper*>(output2_.get())})
            if (wrapper->object() == leaving)
                wrapper->setObject(nullptr);
    }
}

void SceneObjectProvider::addTimecodeSource(Scene* scene, Object* source) const {
    Path path;
    if (!scene || !scene->pathOf(source, path)) {
        qWarning() << "Could not resolve path when adding timecodesource";
        return;
    }
    // The whole path must match, so a source with any other key is ignored without a warning.
    const std::string text = path.toString();
    if (text == "/device/timecodes/sources/analog0")
        bindTo(*ltcTimecodeSource_, scene, source);
    else if (text == "/device/timecodes/sources/internal0")
        bindTo(*generatorTimecodeSource_, scene, source);
}

void SceneObjectProvider::removeTimecodeSource(const Scene* scene, const Object* source) const {
    Path path;
    // The source must still have a path in the scene when this is called; otherwise the warning is
    // logged and the wrapper is left as it is.
    if (!scene || !scene->pathOf(source, path)) {
        qWarning() << "Could not resolve path when removing timecodesource";
        return;
    }
    const std::string text = path.toString();
    if (text == "/device/timecodes/sources/analog0")
        ltcTimecodeSource_->setObject(nullptr);
    else if (text == "/device/timecodes/sources/internal0")
        generatorTimecodeSource_->setObject(nullptr);
}

// Callers may keep what these return, since rebinding changes the object inside a wrapper and not
// the wrapper. A feed's pointer turns null once the feed is deleted.
QPointer<GUIFeed> SceneObjectProvider::previewFeed() const { return previewFeed_; }
QPointer<GUIFeed> SceneObjectProvider::programFeed() const { return programFeed_; }
std::shared_ptr<GUIOutput> SceneObjectProvider::output1() const { return output1_; }
std::shared_ptr<GUIOutput> SceneObjectProvider::output2() const { return output2_; }
std::shared_ptr<GUIPlayer> SceneObjectProvider::player() const { return player_; }
std::shared_ptr<GUIMapping> SceneObjectProvider::previewMapping() const { return previewMapping_; }
std::shared_ptr<GUIMapping> SceneObjectProvider::programMapping() const { return programMapping_; }
std::shared_ptr<GUIShowConfiguration> SceneObjectProvider::showConfiguration() const {
    return showConfiguration_;
}
std::shared_ptr<Storages> SceneObjectProvider::storages() const { return storages_; }
std::shared_ptr<Jobs> SceneObjectProvider::jobs() const { return jobs_; }
std::shared_ptr<GUITimecodeSource> SceneObjectProvider::ltcTimecodeSource() const {
    return ltcTimecodeSource_;
}
std::shared_ptr<GUITimecodeSource> SceneObjectProvider::generatorTimecodeSource() const {
    return generatorTimecodeSource_;
}
std::shared_ptr<GUIDiscovery> SceneObjectProvider::discovery() const { return discovery_; }

} // namespace tessarine

#include "moc_sceneobjectprovider.cpp"
