#pragma once

#include <QString>

class QTextDocument;

// Writes a rendered document as text, one line per frame, block, cell and run, with what
// the view depends on: sizes and weights (not pixel metrics), colour roles, links and the
// custom properties.
struct DocumentDump {
    QString operator()(const QTextDocument &document) const;
};
