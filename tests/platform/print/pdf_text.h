#pragma once

#include <QString>

// The text of a PDF file as pdftotext (poppler-utils) reads it, in reading order; a null
// string when pdftotext is not installed or fails.
QString PdfText(const QString& path);

#include <QList>
#include <QRectF>

// A word of a PDF page and its box in points, from the top-left corner of its page.
struct PdfWord {
    QString text;
    QRectF box;
};

// The words of a PDF file with their boxes (pdftotext -bbox); empty when pdftotext is not
// installed or fails.
QList<PdfWord> PdfWords(const QString& path);
