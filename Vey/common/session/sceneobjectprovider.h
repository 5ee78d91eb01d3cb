#pragma once
// Finds the server's well-known objects in the scene replica and hands out one long-lived
// wrapper for each: the player with its two feeds and two mappings, the graphics card's first
// two outputs, the show configuration, the LTC input and the internal generator, the discovery
// settings, and the collections of jobs and storages. The wrappers keep their identity for the
// provider's life and are bound again whenever the server's objects come and go (every new
// connection refills the replica). The provider sees the scene only through the rows of the
// object tree model.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>

#include <memory>

namespace tessarine {

class AbstractMediaLibraryProvider;
class AbstractPlaylistProvider;
class GUIDiscovery;
class GUIFeed;
class GUIMapping;
class GUIOutput;
class GUIPlayer;
class GUIShowConfiguration;
class GUITimecodeSource;
class Jobs;
class Object;
class ObjectMapper;
class ObjectTreeModel;
class Scene;
class Storages;

class VEY_EXPORT SceneObjectProvider : public QObject {
    Q_OBJECT
public:
    // The two providers are accepted and not used.
    SceneObjectProvider(Scene* scene, ObjectTreeModel* model, AbstractPlaylistProvider* playlists,
                        AbstractMediaLibraryProvider* library, QObject* parent = nullptr);
    ~SceneObjectProvider() override;

    QPointer<GUIFeed> previewFeed() const;
    QPointer<GUIFeed> programFeed() const;
    std::shared_ptr<GUIOutput> output1() const;
    std::shared_ptr<GUIOutput> output2() const;
    std::shared_ptr<GUIPlayer> player() const;
    std::shared_ptr<GUIMapping> previewMapping() const;
    std::shared_ptr<GUIMapping> programMapping() const;
    std::shared_ptr<GUIShowConfiguration> showConfiguration() const;
    std::shared_ptr<Storages> storages() const;
    std::shared_ptr<Jobs> jobs() const;
    std::shared_ptr<GUITimecodeSource> ltcTimecodeSource() const;
    std::shared_ptr<GUITimecodeSource> generatorTimecodeSource() const;
    std::shared_ptr<GUIDiscovery> discovery() const;

private:
    void initPlayerMapper();
    void initOutputMapper();
    void initConfigurationMapper();
    void initTimecodeSourceMapper();
    void initDiscoveryMapper();
    void findPlayers();
    void findOutputs();
    void findTimecodeSources();
    ObjectMapper* makeMapper(const char* name);

    void onPlayerAdded(const QModelIndex& row);
    void onPlayerRemoved(const QModelIndex& row);
    void onCardAdded(const QModelIndex& row);
    void onCardRemoved(const QModelIndex& row);
    // The first player and the first graphics card are the ones shown.
    void bindFirstPlayer();
    void bindFirstCard();
    // The mappings and outputs follow the rows of their arrays: a player or card that comes
    // before its items is completed as they arrive, and a bound item is left as it is.
    void bindMappings();
    void bindOutputs();
    void onRowsChanged(const QModelIndex& parent);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void addTimecodeSource(Scene* scene, Object* source) const;
    void removeTimecodeSource(const Scene* scene, const Object* source) const;

    ObjectTreeModel* model_;
    ObjectMapper* playerMapper_ = nullptr;
    ObjectMapper* outputMapper_ = nullptr;
    ObjectMapper* showConfigurationMapper_ = nullptr;
    ObjectMapper* timecodeSourceMapper_ = nullptr;
    ObjectMapper* discoveryMapper_ = nullptr;
    QPointer<GUIFeed> previewFeed_;
    QPointer<GUIFeed> programFeed_;
    std::shared_ptr<GUIOutput> output1_;
    std::shared_ptr<GUIOutput> output2_;
    std::shared_ptr<GUIPlayer> player_;
    std::shared_ptr<GUIMapping> previewMapping_;
    std::shared_ptr<GUIMapping> programMapping_;
    std::shared_ptr<GUIShowConfiguration> showConfiguration_;
    std::shared_ptr<Storages> storages_;
    std::shared_ptr<Jobs> jobs_;
    std::shared_ptr<GUITimecodeSource> ltcTimecodeSource_;
    std::shared_ptr<GUITimecodeSource> generatorTimecodeSource_;
    std::shared_ptr<GUIDiscovery> discovery_;
    QPersistentModelIndex playerRow_;
    QPersistentModelIndex cardRow_;
    // The bound player's "mappings" and the bound card's "outputs" rows.
    QPersistentModelIndex mappings_;
    QPersistentModelIndex outputs_;
};

} // namespace tessarine
