#include "platform/print/cups_destinations.h"

#include <cups/cups.h>

#include <QByteArray>
#include <map>

#include "platform/print/print_surface.h"

namespace print {

namespace {

// The destinations of the scheduler for the time of one call.
class Destinations {
  public:
    Destinations() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
    ~Destinations() { cupsFreeDests(count_, dests_); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    int count() const { return count_; }
    cups_dest_t& at(int i) const { return dests_[i]; }
    cups_dest_t* find(const QString& destination) const {
        const QByteArray name = destination.section(QLatin1Char('/'), 0, 0).toUtf8();
        const QByteArray instance = destination.section(QLatin1Char('/'), 1).toUtf8();
        return cupsGetDest(name.constData(), instance.isEmpty() ? nullptr : instance.constData(),
                           count_, dests_);
    }

  private:
    int count_ = 0;
    cups_dest_t* dests_ = nullptr;
};

QString destinationName(const cups_dest_t& dest) {
    QString name = QString::fromUtf8(dest.name);
    if (dest.instance)
        name += QLatin1Char('/') + QString::fromUtf8(dest.instance);
    return name;
}

}  // namespace

QStringList cupsDestinationNames() {
    Destinations dests;
    QStringList names;
    for (int i = 0; i < dests.count(); ++i)
        names << destinationName(dests.at(i));
    return names;
}

QString cupsDefaultDestination() {
    Destinations dests;
    for (int i = 0; i < dests.count(); ++i) {
        if (dests.at(i).is_default)
            return destinationName(dests.at(i));
    }
    return {};
}

int binCode(const QString& keyword, int position) {
    static const std::map<QString, int> codes = {
        {QStringLiteral("upper"), 1},           {QStringLiteral("top"), 1},
        {QStringLiteral("tray-1"), 1},          {QStringLiteral("lower"), 2},
        {QStringLiteral("bottom"), 2},          {QStringLiteral("tray-2"), 2},
        {QStringLiteral("middle"), 3},          {QStringLiteral("tray-3"), 3},
        {QStringLiteral("manual"), 4},          {QStringLiteral("envelope"), 5},
        {QStringLiteral("envelope-manual"), 6}, {QStringLiteral("auto"), 7},
        {QStringLiteral("tractor"), 8},         {QStringLiteral("small-format"), 9},
        {QStringLiteral("large-format"), 10},   {QStringLiteral("large-capacity"), 11},
        {QStringLiteral("cassette"), 14},       {QStringLiteral("main"), 15},
    };
    const auto it = codes.find(keyword.toLower());
    return it != codes.end() ? it->second : 256 + position;
}

std::vector<PaperBin> cupsPaperBins(const QString& destination) {
    std::vector<PaperBin> bins;
    Destinations dests;
    cups_dest_t* dest = dests.find(destination);
    if (!dest)
        return bins;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info)
        return bins;
    if (ipp_attribute_t* sources =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE)) {
        const int n = ippGetCount(sources);
        for (int i = 0; i < n; ++i) {
            const char* keyword = ippGetString(sources, i, nullptr);
            if (!keyword)
                continue;
            PaperBin bin;
            bin.keyword = QString::fromUtf8(keyword);
            bin.code = binCode(bin.keyword, i);
            const char* shown =
                cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE, keyword);
            bin.name = QString::fromUtf8(shown ? shown : keyword);
            // A printer that has no words for its bins shows the keyword readably.
            if (bin.name == bin.keyword && !bin.name.isEmpty()) {
                bin.name.replace(QLatin1Char('-'), QLatin1Char(' '));
                bin.name[0] = bin.name[0].toUpper();
            }
            bins.push_back(bin);
        }
    }
    cupsFreeDestInfo(info);
    return bins;
}

void cupsSubmitPdf(const QString& destination, const QString& path, const QString& title,
                   int copies, const QString& inputSlot) {
    Destinations dests;
    cups_dest_t* dest = dests.find(destination);
    if (!dest)
        throw PrintError(
            QStringLiteral("The printer \"%1\" is not known to the print system").arg(destination));
    cups_option_t* options = nullptr;
    int count = 0;
    for (int i = 0; i < dest->num_options; ++i)
        count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
    count = cupsAddOption(CUPS_COPIES, QByteArray::number(qMax(1, copies)).constData(), count,
                          &options);
    if (!inputSlot.isEmpty())
        count = cupsAddOption(CUPS_MEDIA_SOURCE, inputSlot.toUtf8().constData(), count, &options);
    const QByteArray name = destination.section(QLatin1Char('/'), 0, 0).toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), path.toUtf8().constData(),
                                   title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        throw PrintError(QString::fromUtf8(cupsLastErrorString()));
}

}  // namespace print
