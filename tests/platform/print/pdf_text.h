#pragma once

#include <QString>

// The text of a PDF file as pdftotext (poppler-utils) reads it, in reading order; a null
// string when pdftotext is not installed or fails.
QString PdfText(const QString& path);
