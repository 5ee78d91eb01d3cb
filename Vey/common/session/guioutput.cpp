/*
 * Exposes the state of a display output, such as its timing, link, identification data and error
 * state, as typed values. Names are looked up in advance, the resulting handles are kept in
 * members, and getters and setters pass them to the base class together with the value type. No
 * output value is kept here, so a getter gives what the base class reads at that moment. Every
 * property has both a getter and a setter, and the two must name the same type. None of the
 * setters adjusts a second property.
 */
#include "common/session/guioutput.h"

#include "common/session/sceneobjectwrapper_impl.h"

namespace tessarine {

// Fills the handles at once, so that they hold a lookup result as soon as the object is built.
GUIOutput::GUIOutput(QObject* parent) : SceneObjectWrapper(QStringLiteral("Output"), parent) {
    cacheProperties();
}

// A new property needs a line here besides its getter and setter. The text must be the exact
// property name, as it is what ties the member to the property.
void GUIOutput::cacheProperties() {
    name_ = lookup("name");
    width_ = lookup("width");
    height_ = lookup("height");
    hTotal_ = lookup("hTotal");
    vTotal_ = lookup("vTotal");
    hSyncPolarity_ = lookup("hSyncPolarity");
    vSyncPolarity_ = lookup("vSyncPolarity");
    interlaced_ = lookup("interlaced");
    dotClock_ = lookup("dotClock");
    bpc_ = lookup("bpc");
    colorspace_ = lookup("colorspace");
    // The current and the reported values are separate pairs of the same type; if two names were
    // swapped, the code would still compile.
    currentLaneCount_ = lookup("currentLaneCount");
    currentLinkRate_ = lookup("currentLinkRate");
    reportedLaneCount_ = lookup("reportedLaneCount");
    reportedLinkRate_ = lookup("reportedLinkRate");
    connected_ = lookup("connected");
    error_ = lookup("error");
    errorText_ = lookup("errorText");
    product_ = lookup("product");
    modelineId_ = lookup("modelineId");
    preferredModelineId_ = lookup("preferredModelineId");
    edid_ = lookup("edid");
    edidOverride_ = lookup("edidOverride");
    edidOverrideFilename_ = lookup("edidOverrideFilename");
    maxLinkRate_ = lookup("maxLinkRate");
    phyRepeaterCount_ = lookup("phyRepeaterCount");
    phyRepeaterMode_ = lookup("phyRepeaterMode");
    subconnector_ = lookup("subconnector");
    fec_ = lookup("fec");
    dsc_ = lookup("dsc");
    supportedModes_ = lookup("supportedModes");
}

// Runs the full lookup again, so that no handle stays from the previous pass.
void GUIOutput::postSetObjectHook() { cacheProperties(); }

// The template argument fixes the type the value is read as. It matches the return type in each
// getter, so change both together.
QString GUIOutput::name() const { return readProperty<QString>(name_); }
int GUIOutput::width() const { return readProperty<int>(width_); }
int GUIOutput::height() const { return readProperty<int>(height_); }
int GUIOutput::hTotal() const { return readProperty<int>(hTotal_); }
int GUIOutput::vTotal() const { return readProperty<int>(vTotal_); }
// The two polarities are whole numbers, not flags like interlaced().
int GUIOutput::hSyncPolarity() const { return readProperty<int>(hSyncPolarity_); }
int GUIOutput::vSyncPolarity() const { return readProperty<int>(vSyncPolarity_); }
bool GUIOutput::interlaced() const { return readProperty<bool>(interlaced_); }
int GUIOutput::dotClock() const { return readProperty<int>(dotClock_); }
int GUIOutput::bpc() const { return readProperty<int>(bpc_); }
QString GUIOutput::colorspace() const { return readProperty<QString>(colorspace_); }
int GUIOutput::currentLaneCount() const { return readProperty<int>(currentLaneCount_); }
int GUIOutput::currentLinkRate() const { return readProperty<int>(currentLinkRate_); }
int GUIOutput::reportedLaneCount() const { return readProperty<int>(reportedLaneCount_); }
int GUIOutput::reportedLinkRate() const { return readProperty<int>(reportedLinkRate_); }
bool GUIOutput::connected() const { return readProperty<bool>(connected_); }
// Flag and message are two properties: test error() for the state and take errorText() for the
// wording, since neither is derived from the other here.
bool GUIOutput::error() const { return readProperty<bool>(error_); }
QString GUIOutput::errorText() const { return readProperty<QString>(errorText_); }
QString GUIOutput::product() const { return readProperty<QString>(product_); }
QString GUIOutput::modelineId() const { return readProperty<QString>(modelineId_); }
QString GUIOutput::preferredModelineId() const {
    return readProperty<QString>(preferredModelineId_);
}
QString GUIOutput::edid() const { return readProperty<QString>(edid_); }
// An override does not redirect edid(), which goes on reading its own property.
QString GUIOutput::edidOverride() const { return readProperty<QString>(edidOverride_); }
QString GUIOutput::edidOverrideFilename() const {
    return readProperty<QString>(edidOverrideFilename_);
}
// A flag despite its name; the link rates as numbers come from currentLinkRate() and
// reportedLinkRate().
bool GUIOutput::maxLinkRate() const { return readProperty<bool>(maxLinkRate_); }
int GUIOutput::phyRepeaterCount() const { return readProperty<int>(phyRepeaterCount_); }
QString GUIOutput::phyRepeaterMode() const { return readProperty<QString>(phyRepeaterMode_); }
QString GUIOutput::subconnector() const { return readProperty<QString>(subconnector_); }
bool GUIOutput::fec() const { return readProperty<bool>(fec_); }
bool GUIOutput::dsc() const { return readProperty<bool>(dsc_); }
// Returns the list by value, so appending to it does not change the output's modes.
QStringList GUIOutput::supportedModes() const { return readProperty<QStringList>(supportedModes_); }

// The setters hand the value over without checking it and emit no signal themselves.
void GUIOutput::setName(const QString& value) { writeProperty<QString>(name_, value); }
// Writes the width alone: after setWidth(1920) the height and the totals have to be set by their
// own calls.
void GUIOutput::setWidth(const int& value) { writeProperty<int>(width_, value); }
void GUIOutput::setHeight(const int& value) { writeProperty<int>(height_, value); }
void GUIOutput::setHTotal(const int& value) { writeProperty<int>(hTotal_, value); }
void GUIOutput::setVTotal(const int& value) { writeProperty<int>(vTotal_, value); }
void GUIOutput::setHSyncPolarity(const int& value) { writeProperty<int>(hSyncPolarity_, value); }
void GUIOutput::setVSyncPolarity(const int& value) { writeProperty<int>(vSyncPolarity_, value); }
void GUIOutput::setInterlaced(const bool& value) { writeProperty<bool>(interlaced_, value); }
void GUIOutput::setDotClock(const int& value) { writeProperty<int>(dotClock_, value); }
void GUIOutput::setBpc(const int& value) { writeProperty<int>(bpc_, value); }
void GUIOutput::setColorspace(const QString& value) { writeProperty<QString>(colorspace_, value); }
void GUIOutput::setCurrentLaneCount(const int& value) {
    writeProperty<int>(currentLaneCount_, value);
}
void GUIOutput::setCurrentLinkRate(const int& value) {
    writeProperty<int>(currentLinkRate_, value);
}
void GUIOutput::setReportedLaneCount(const int& value) {
    writeProperty<int>(reportedLaneCount_, value);
}
void GUIOutput::setReportedLinkRate(const int& value) {
    writeProperty<int>(reportedLinkRate_, value);
}
void GUIOutput::setConnected(bool value) { writeProperty<bool>(connected_, value); }
// setError(false) does not clear the message; that takes a separate setErrorText() call.
void GUIOutput::setError(bool value) { writeProperty<bool>(error_, value); }
void GUIOutput::setErrorText(const QString& value) { writeProperty<QString>(errorText_, value); }
void GUIOutput::setProduct(const QString& value) { writeProperty<QString>(product_, value); }
// Writes the identifier only; size, totals and dot clock are not brought into line with it here.
void GUIOutput::setModelineId(const QString& value) { writeProperty<QString>(modelineId_, value); }
void GUIOutput::setPreferredModelineId(const QString& value) {
    writeProperty<QString>(preferredModelineId_, value);
}
void GUIOutput::setEdid(const QString& value) { writeProperty<QString>(edid_, value); }
void GUIOutput::setEdidOverride(const QString& value) {
    writeProperty<QString>(edidOverride_, value);
}
// Passes the file name on as text; the override itself goes through setEdidOverride().
void GUIOutput::setEdidOverrideFilename(const QString& value) {
    writeProperty<QString>(edidOverrideFilename_, value);
}
void GUIOutput::setMaxLinkRate(const bool& value) { writeProperty<bool>(maxLinkRate_, value); }
void GUIOutput::setPhyRepeaterCount(const int& value) {
    writeProperty<int>(phyRepeaterCount_, value);
}
void GUIOutput::setPhyRepeaterMode(const QString& value) {
    writeProperty<QString>(phyRepeaterMode_, value);
}
void GUIOutput::setSubconnector(const QString& value) {
    writeProperty<QString>(subconnector_, value);
}
void GUIOutput::setFec(bool value) { writeProperty<bool>(fec_, value); }
void GUIOutput::setDsc(bool value) { writeProperty<bool>(dsc_, value); }
// Hands over a whole list: to add one mode, read supportedModes(), append to the copy and write it
// back.
void GUIOutput::setSupportedModes(const QStringList& value) {
    writeProperty<QStringList>(supportedModes_, value);
}

} // namespace tessarine

#include "moc_guioutput.cpp"
