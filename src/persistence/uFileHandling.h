#pragma once

// File names that a project stores (pictures, recorder and console files)
// are kept relative to the project's directory when they lie in it, so a
// project folder can move together with its files. The project's file name
// and directory are TFileLoad::Main().ProjectFileName and ProjectDir.
//
// User-interface thread (they read the project's directory).

#include <QString>

// The name to store for `name`: the bare file name when the file lies
// directly in `projectDir`, otherwise `name` unchanged.
QString RelativeName(const QString& name, const QString& projectDir);
// The file to open for a stored name: a relative name is taken from
// `projectDir`; an absolute name and the empty name stay as they are.
QString AbsoluteName(const QString& name, const QString& projectDir);

// The same for the open project (TFileLoad::Main().ProjectDir).
QString RelativeName(const QString& name);
QString AbsoluteName(const QString& name);
