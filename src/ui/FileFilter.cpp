/*
 * Rewrites '|'-separated label and pattern fields as the filter list that Qt's file dialogs read,
 * and strips leading dots from a default suffix.
 */
#include "ui/FileFilter.h"

#include <QStringList>

QString ToQtFilter(const std::string& filter)
{
    QStringList fields = QString::fromStdString(filter).split('|');
    QStringList entries;
    // Fields go in pairs, so a last label without a pattern field is dropped.
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        QString label = fields[i].trimmed();
        QStringList patterns;
        for (const QString& pattern : fields[i + 1].split(';', Qt::SkipEmptyParts)) {
            QString p = pattern.trimmed();
            patterns << (p == "*.*" ? QString("*") : p);
        }
        if (label.isEmpty() && patterns.isEmpty())
            break;  // the closing "||"
        if (patterns.isEmpty())
            patterns << "*";
        // "Models (*.fm)|*.fm;*.bin" becomes "Models (*.fm *.bin)"; a label without a closing
        // parenthesis stays whole.
        if (label.endsWith(')')) {
            int open = label.lastIndexOf('(');
            if (open >= 0)
                label = label.left(open).trimmed();
        }
        entries << (label.isEmpty() ? QString() : label + " ") + "(" + patterns.join(' ') + ")";
    }
    return entries.join(";;");
}

QString ToQtSuffix(const std::string& extension)
{
    QString suffix = QString::fromStdString(extension);
    while (suffix.startsWith('.'))
        suffix.remove(0, 1);
    return suffix;
}
