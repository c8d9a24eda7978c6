#include "uFileHandling.h"

#include "uFileLoader.h"

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The directory part with its trailing separator; empty for a bare name.
QString DirectoryPart(const QString& name)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (IsSeparator(name[i]))
            return name.left(i + 1);
    }
    return {};
}

bool IsAbsolute(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (IsSeparator(name.front()))
        return true;
    // A drive letter, as in names stored by the program on Windows.
    return name.size() >= 3 && name[0].isLetter() && name[1] == QLatin1Char(':') &&
           IsSeparator(name[2]);
}

QString MainProjectDir()
{
    return QString::fromStdString(TFileLoad::Main().ProjectDir);
}

} // namespace

QString RelativeName(const QString& name, const QString& projectDir)
{
    const QString dir = DirectoryPart(name);
    if (!dir.isEmpty() && dir == projectDir)
        return name.mid(dir.size());
    return name;
}

QString AbsoluteName(const QString& name, const QString& projectDir)
{
    if (name.isEmpty() || IsAbsolute(name))
        return name;
    return projectDir + name;
}

QString RelativeName(const QString& name)
{
    return RelativeName(name, MainProjectDir());
}

QString AbsoluteName(const QString& name)
{
    return AbsoluteName(name, MainProjectDir());
}
