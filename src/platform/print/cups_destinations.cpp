/*
 * Lists the print scheduler's destinations, tells the default one, and turns a printer's paper
 * sources into bins with a code and a shown name, and it submits a PDF to a destination. Each
 * public call fetches its own Destinations list, which frees that list when the call returns.
 * cupsPaperBins joins four sources: the media-source keywords the scheduler supports, the PPD's
 * own names (ownSourceNames, keyed through sourceKeyword), a code from binCode, and the
 * scheduler's localization. cupsSubmitPdf starts from the destination's saved options and adds the
 * copies and the source on top of them.
 */
#include "platform/print/cups_destinations.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <map>

#include "platform/print/print_surface.h"

namespace print {

namespace {

// Codes for driver-defined bins lie above the standard ones in binCode (1 to 15): 32767 - 256 + 1
// = 32512 codes.
constexpr int kFirstDriverBin = 256;
constexpr int kLastDriverBin = 32767;

// The printer's own names of its paper sources, by their media-source keyword, from the
// printer's description (PPD) where its queue has one; empty otherwise. The scheduler
// names a source by a standard keyword ("top" for the PPD's "Upper"), and localizes only
// that keyword.
std::map<QString, QString> ownSourceNames(const char* printer) {
    // The PPD interface is the one place that holds these names.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    std::map<QString, QString> names;
    // cupsGetPPD2 gives the path of a temporary copy of the PPD, or null where the queue has none;
    // the copy is unlinked after reading, whether or not it opened.
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, printer);
    if (!file)
        return names;
    if (ppd_file_t* ppd = ppdOpenFile(file)) {
        // Localizes the choice texts to the user's locale before they are read.
        ppdLocalize(ppd);
        if (ppd_option_t* option = ppdFindOption(ppd, "InputSlot")) {
            for (int i = 0; i < option->num_choices; ++i) {
                const ppd_choice_t& choice = option->choices[i];
                // The key goes through sourceKeyword, so the PPD's "Upper" is stored under "top",
                // the keyword the scheduler lists. Where two choices give one keyword, the later
                // one's text stays.
                names[sourceKeyword(QString::fromUtf8(choice.choice))] =
                    QString::fromUtf8(choice.text).trimmed();
            }
        }
        ppdClose(ppd);
    }
    ::unlink(file);
    return names;
#pragma GCC diagnostic pop
}

// The destinations of the scheduler for the time of one call.
class Destinations {
  public:
    // cupsGetDests2 fills dests_ and returns their count. Copying is deleted so that cupsFreeDests
    // runs once for one list.
    Destinations() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
    ~Destinations() { cupsFreeDests(count_, dests_); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    int count() const { return count_; }
    cups_dest_t& at(int i) const { return dests_[i]; }
    cups_dest_t* find(const QString& destination) const {
        // A destination is "queue/instance": "Office/duplex" gives "Office" and "duplex". Without
        // a slash the instance is empty and passes as nullptr, which is the queue's plain
        // destination.
        const QByteArray name = destination.section(QLatin1Char('/'), 0, 0).toUtf8();
        const QByteArray instance = destination.section(QLatin1Char('/'), 1).toUtf8();
        return cupsGetDest(name.constData(), instance.isEmpty() ? nullptr : instance.constData(),
                           count_, dests_);
    }

  private:
    int count_ = 0;
    cups_dest_t* dests_ = nullptr;
};

// The inverse of the split in find, so names listed here can be found again.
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

// Empty where no destination is marked default.
QString cupsDefaultDestination() {
    Destinations dests;
    for (int i = 0; i < dests.count(); ++i) {
        if (dests.at(i).is_default)
            return destinationName(dests.at(i));
    }
    return {};
}

QString sourceKeyword(const QString& ppdChoice) {
    static const std::map<QString, QString> standard = {
        {QStringLiteral("Auto"), QStringLiteral("auto")},
        {QStringLiteral("Cassette"), QStringLiteral("main")},
        {QStringLiteral("Envelope"), QStringLiteral("envelope")},
        {QStringLiteral("LargeCapacity"), QStringLiteral("large-capacity")},
        {QStringLiteral("Lower"), QStringLiteral("bottom")},
        {QStringLiteral("Manual"), QStringLiteral("manual")},
        {QStringLiteral("Middle"), QStringLiteral("middle")},
        {QStringLiteral("Upper"), QStringLiteral("top")},
    };
    const auto it = standard.find(ppdChoice);
    if (it != standard.end())
        return it->second;
    // Otherwise the choice in lower case, a hyphen where a word or a number begins and for
    // every other character ("Tray1" gives "tray-1", "RearSlot" "rear-slot").
    QString keyword;
    for (int i = 0; i < ppdChoice.size(); ++i) {
        const QChar c = ppdChoice.at(i);
        const QChar before = i > 0 ? ppdChoice.at(i - 1) : QChar();
        const bool wordStart =
            i > 0 && ((c.isUpper() && before.isLower()) || (c.isDigit() && before.isLetter()) ||
                      (c.isLetter() && before.isDigit()));
        if (!c.isLetterOrNumber()) {
            // A run of other characters gives one hyphen, and none at the start: "__Top" gives
            // "top", "A  B" gives "a-b". A trailing one stays: "Rear_" gives "rear-".
            if (!keyword.isEmpty() && !keyword.endsWith(QLatin1Char('-')))
                keyword += QLatin1Char('-');
            continue;
        }
        if (wordStart && !keyword.endsWith(QLatin1Char('-')))
            keyword += QLatin1Char('-');
        keyword += c.toLower();
    }
    return keyword;
}

int binCode(const QString& keyword) {
    // Matched without regard to case. sourceKeyword turns "Cassette" into "main", so a PPD's
    // cassette takes code 15, not 14.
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
    if (it != codes.end())
        return it->second;
    // Driver-defined bins: a number that the keyword alone gives, so that a stored code
    // names the same bin however the driver's list changes.
    const QByteArray bytes = keyword.toUtf8();
    // The checksum is 0 to 65535; modulo 32512 and plus 256 it falls in 256 to 32767. The same
    // keyword gives the same code on every call.
    return kFirstDriverBin + qChecksum(bytes) % (kLastDriverBin - kFirstDriverBin + 1);
}

std::vector<PaperBin> cupsPaperBins(const QString& destination) {
    std::vector<PaperBin> bins;
    Destinations dests;
    // An unknown destination, or one whose details can't be fetched, gives an empty list.
    cups_dest_t* dest = dests.find(destination);
    if (!dest)
        return bins;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info)
        return bins;
    if (ipp_attribute_t* sources =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE)) {
        // The PPD belongs to the queue, so it is asked for by dest->name, without the instance.
        const std::map<QString, QString> ownNames = ownSourceNames(dest->name);
        const int n = ippGetCount(sources);
        for (int i = 0; i < n; ++i) {
            const char* keyword = ippGetString(sources, i, nullptr);
            if (!keyword)
                continue;
            PaperBin bin;
            bin.keyword = QString::fromUtf8(keyword);
            // Standard codes can clash too: "top" and "tray-1" both map to 1. Where codes 1 and 2
            // are already taken, a later "tray-1" gets 3. A code at 32767 wraps to 256.
            bin.code = binCode(bin.keyword);
            // Two driver keywords with one number: the later one takes the next free one.
            while (std::any_of(bins.begin(), bins.end(),
                               [&bin](const PaperBin& other) { return other.code == bin.code; }))
                bin.code = bin.code == kLastDriverBin ? kFirstDriverBin : bin.code + 1;
            const auto own = ownNames.find(bin.keyword);
            const char* shown =
                cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE, keyword);
            // The PPD's own text wins where it isn't empty. After it comes the scheduler's
            // localization, and last the bare keyword.
            bin.name = own != ownNames.end() && !own->second.isEmpty()
                           ? own->second
                           : QString::fromUtf8(shown ? shown : keyword);
            // A printer that has no words for its bins shows the keyword readably.
            if (bin.name == bin.keyword && !bin.name.isEmpty()) {
                // "large-capacity" becomes "Large capacity".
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
    // The destination's saved options go first. cupsAddOption replaces a value already present
    // under that name, so the copies and the source given here win over them.
    cups_option_t* options = nullptr;
    int count = 0;
    for (int i = 0; i < dest->num_options; ++i)
        count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
    // A copy count of zero or below prints one copy.
    count = cupsAddOption(CUPS_COPIES, QByteArray::number(qMax(1, copies)).constData(), count,
                          &options);
    if (!inputSlot.isEmpty())
        count = cupsAddOption(CUPS_MEDIA_SOURCE, inputSlot.toUtf8().constData(), count, &options);
    // The job goes to the queue by its name alone. An instance's settings reach it only through
    // the options copied from dest.
    const QByteArray name = destination.section(QLatin1Char('/'), 0, 0).toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), path.toUtf8().constData(),
                                   title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    // cupsPrintFile2 returns 0 where the job was refused. The options are freed before the throw.
    if (job == 0)
        throw PrintError(QString::fromUtf8(cupsLastErrorString()));
}

}  // namespace print
