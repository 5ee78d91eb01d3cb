/*
 * Gives Qt and QML code typed access to one scene object that describes a video output. The values
 * themselves are not kept here: for each Qt property the class holds a pointer to a PropertyInfo,
 * which stands for that property on the wrapped object. The base class SceneObjectWrapper holds
 * the object, and postSetObjectHook() is the point where this class reacts to a new one. Change
 * signals carry no value, so a receiver calls the matching getter to learn the new state.
 */
#pragma once
// One video output of the graphics card: its mode, link and display.
#include "common/session/sceneobjectwrapper.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tessarine {

// A forward declaration is enough because the class only stores pointers to it; a source that uses
// its members needs the full header.
class PropertyInfo;

// A property here consists of five parts that must agree: the Q_PROPERTY line, getter, setter,
// change signal and PropertyInfo pointer. moc checks that the NOTIFY signal exists, and a missing
// or mismatched getter or setter fails only when the generated code is compiled.
class VEY_EXPORT GUIOutput : public SceneObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(int hTotal READ hTotal WRITE setHTotal NOTIFY hTotalChanged)
    Q_PROPERTY(int vTotal READ vTotal WRITE setVTotal NOTIFY vTotalChanged)
    Q_PROPERTY(
        int hSyncPolarity READ hSyncPolarity WRITE setHSyncPolarity NOTIFY hSyncPolarityChanged)
    Q_PROPERTY(
        int vSyncPolarity READ vSyncPolarity WRITE setVSyncPolarity NOTIFY vSyncPolarityChanged)
    Q_PROPERTY(bool interlaced READ interlaced WRITE setInterlaced NOTIFY interlacedChanged)
    Q_PROPERTY(int dotClock READ dotClock WRITE setDotClock NOTIFY dotClockChanged)
    Q_PROPERTY(int bpc READ bpc WRITE setBpc NOTIFY bpcChanged)
    Q_PROPERTY(QString colorspace READ colorspace WRITE setColorspace NOTIFY colorspaceChanged)
    Q_PROPERTY(int currentLaneCount READ currentLaneCount WRITE setCurrentLaneCount NOTIFY
                   currentLaneCountChanged)
    Q_PROPERTY(int currentLinkRate READ currentLinkRate WRITE setCurrentLinkRate NOTIFY
                   currentLinkRateChanged)
    Q_PROPERTY(int reportedLaneCount READ reportedLaneCount WRITE setReportedLaneCount NOTIFY
                   reportedLaneCountChanged)
    Q_PROPERTY(int reportedLinkRate READ reportedLinkRate WRITE setReportedLinkRate NOTIFY
                   reportedLinkRateChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText WRITE setErrorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString product READ product WRITE setProduct NOTIFY productChanged)
    Q_PROPERTY(QString modelineId READ modelineId WRITE setModelineId NOTIFY modelineIdChanged)
    Q_PROPERTY(QString preferredModelineId READ preferredModelineId WRITE setPreferredModelineId
                   NOTIFY preferredModelineIdChanged)
    Q_PROPERTY(QString edid READ edid WRITE setEdid NOTIFY edidChanged)
    Q_PROPERTY(
        QString edidOverride READ edidOverride WRITE setEdidOverride NOTIFY edidOverrideChanged)
    Q_PROPERTY(QString edidOverrideFilename READ edidOverrideFilename WRITE setEdidOverrideFilename
                   NOTIFY edidOverrideFilenameChanged)
    Q_PROPERTY(bool maxLinkRate READ maxLinkRate WRITE setMaxLinkRate NOTIFY maxLinkRateChanged)
    Q_PROPERTY(int phyRepeaterCount READ phyRepeaterCount WRITE setPhyRepeaterCount NOTIFY
                   phyRepeaterCountChanged)
    Q_PROPERTY(QString phyRepeaterMode READ phyRepeaterMode WRITE setPhyRepeaterMode NOTIFY
                   phyRepeaterModeChanged)
    Q_PROPERTY(
        QString subconnector READ subconnector WRITE setSubconnector NOTIFY subconnectorChanged)
    Q_PROPERTY(bool fec READ fec WRITE setFec NOTIFY fecChanged)
    Q_PROPERTY(bool dsc READ dsc WRITE setDsc NOTIFY dscChanged)
    Q_PROPERTY(QStringList supportedModes READ supportedModes WRITE setSupportedModes NOTIFY
                   supportedModesChanged)
public:
    // Explicit, so that a plain QObject pointer is never converted into a wrapper by accident.
    explicit GUIOutput(QObject* parent = nullptr);

    // Returns nothing because its result is the set of pointers at the end of the class. In
    // sibling wrappers such as GUIStorage the constructor and postSetObjectHook() both call it, so
    // that the pointers fit the current object.
    void cacheProperties();

    // The getters return copies, so a string or number taken earlier does not follow later
    // changes.
    QString name() const;
    int width() const;
    int height() const;
    // In video timing the totals include the blanking around the picture, so a refresh rate
    // follows from them and not from width and height. For example, 1920x1080 commonly has totals
    // of 2200 and 1125: 148,500,000 pixels per second / (2200 * 1125) = 60 Hz.
    int hTotal() const;
    int vTotal() const;
    int hSyncPolarity() const;
    int vSyncPolarity() const;
    // Matters when a rate is worked out from the totals: at 74,250,000 pixels per second and 2200
    // x 1125, the result is 30 full frames, which an interlaced mode shows as 60 fields.
    bool interlaced() const;
    int dotClock() const;
    int bpc() const;
    QString colorspace() const;
    // The current and the reported link values are separate properties with separate signals, so a
    // view that compares the two pairs has to listen to all four.
    int currentLaneCount() const;
    int currentLinkRate() const;
    int reportedLaneCount() const;
    int reportedLinkRate() const;
    bool connected() const;
    // The flag and its text are two independent properties. Nothing in this interface changes them
    // together, so code that shows both should react to both signals.
    bool error() const;
    QString errorText() const;
    QString product() const;
    QString modelineId() const;
    QString preferredModelineId() const;
    // An EDID is binary by its standard, but it is passed as text here; the type does not say
    // which encoding is used.
    QString edid() const;
    QString edidOverride() const;
    QString edidOverrideFilename() const;
    // A switch and not a rate, unlike currentLinkRate() and reportedLinkRate(), which are numbers.
    bool maxLinkRate() const;
    int phyRepeaterCount() const;
    // Plain text and not an enum, so the compiler cannot catch a misspelt mode in a comparison.
    QString phyRepeaterMode() const;
    QString subconnector() const;
    bool fec() const;
    bool dsc() const;
    // Returns the whole list; QStringList shares its data until one side changes it, so the copy
    // is cheap.
    QStringList supportedModes() const;
    // The setters return nothing, so a caller cannot tell from the call whether a value was
    // accepted; it has to read the property back or wait for the change signal.
    void setName(const QString& value);
    void setWidth(const int& value);
    void setHeight(const int& value);
    void setHTotal(const int& value);
    void setVTotal(const int& value);
    void setHSyncPolarity(const int& value);
    void setVSyncPolarity(const int& value);
    void setInterlaced(const bool& value);
    void setDotClock(const int& value);
    void setBpc(const int& value);
    void setColorspace(const QString& value);
    void setCurrentLaneCount(const int& value);
    void setCurrentLinkRate(const int& value);
    void setReportedLaneCount(const int& value);
    void setReportedLinkRate(const int& value);
    // Status values have setters too, and their Q_PROPERTY lines name them as WRITE, so QML can
    // assign them like any setting.
    void setConnected(bool value);
    void setError(bool value);
    void setErrorText(const QString& value);
    void setProduct(const QString& value);
    void setModelineId(const QString& value);
    void setPreferredModelineId(const QString& value);
    void setEdid(const QString& value);
    void setEdidOverride(const QString& value);
    void setEdidOverrideFilename(const QString& value);
    void setMaxLinkRate(const bool& value);
    void setPhyRepeaterCount(const int& value);
    void setPhyRepeaterMode(const QString& value);
    void setSubconnector(const QString& value);
    void setFec(bool value);
    void setDsc(bool value);
    // Takes a complete list; there is no call here that adds or removes a single mode.
    void setSupportedModes(const QStringList& value);

Q_SIGNALS:
    // Each signal is named in a NOTIFY clause above; renaming one means changing both places, and
    // QML bindings depend on that link to update.
    void nameChanged();
    void widthChanged();
    void heightChanged();
    void hTotalChanged();
    void vTotalChanged();
    void hSyncPolarityChanged();
    void vSyncPolarityChanged();
    void interlacedChanged();
    void dotClockChanged();
    void bpcChanged();
    void colorspaceChanged();
    void currentLaneCountChanged();
    void currentLinkRateChanged();
    void reportedLaneCountChanged();
    void reportedLinkRateChanged();
    void connectedChanged();
    void errorChanged();
    void errorTextChanged();
    void productChanged();
    void modelineIdChanged();
    void preferredModelineIdChanged();
    void edidChanged();
    void edidOverrideChanged();
    void edidOverrideFilenameChanged();
    void maxLinkRateChanged();
    void phyRepeaterCountChanged();
    void phyRepeaterModeChanged();
    void subconnectorChanged();
    void fecChanged();
    void dscChanged();
    void supportedModesChanged();

protected:
    // Marked override, so a change to the hook's signature in the base class shows up as a compile
    // error and not as a hook that silently stops running.
    void postSetObjectHook() override;

private:
    // Raw pointers to const: the class declares no destructor that would free them, and it cannot
    // change the descriptions through them. They start as null, so a property that has not been
    // looked up can be told apart.
    const PropertyInfo* name_ = nullptr;
    const PropertyInfo* width_ = nullptr;
    const PropertyInfo* height_ = nullptr;
    const PropertyInfo* hTotal_ = nullptr;
    const PropertyInfo* vTotal_ = nullptr;
    const PropertyInfo* hSyncPolarity_ = nullptr;
    const PropertyInfo* vSyncPolarity_ = nullptr;
    const PropertyInfo* interlaced_ = nullptr;
    const PropertyInfo* dotClock_ = nullptr;
    const PropertyInfo* bpc_ = nullptr;
    const PropertyInfo* colorspace_ = nullptr;
    const PropertyInfo* currentLaneCount_ = nullptr;
    const PropertyInfo* currentLinkRate_ = nullptr;
    const PropertyInfo* reportedLaneCount_ = nullptr;
    const PropertyInfo* reportedLinkRate_ = nullptr;
    const PropertyInfo* connected_ = nullptr;
    const PropertyInfo* error_ = nullptr;
    const PropertyInfo* errorText_ = nullptr;
    const PropertyInfo* product_ = nullptr;
    const PropertyInfo* modelineId_ = nullptr;
    const PropertyInfo* preferredModelineId_ = nullptr;
    const PropertyInfo* edid_ = nullptr;
    const PropertyInfo* edidOverride_ = nullptr;
    const PropertyInfo* edidOverrideFilename_ = nullptr;
    const PropertyInfo* maxLinkRate_ = nullptr;
    const PropertyInfo* phyRepeaterCount_ = nullptr;
    const PropertyInfo* phyRepeaterMode_ = nullptr;
    const PropertyInfo* subconnector_ = nullptr;
    const PropertyInfo* fec_ = nullptr;
    const PropertyInfo* dsc_ = nullptr;
    const PropertyInfo* supportedModes_ = nullptr;
};

} // namespace tessarine
