#pragma once

// The widget of every instrument kind that has a model, registered from one
// list. A kind whose model is listed in PXKinds() but whose widget is not
// registered here would load from a file and then show nothing, so the main
// window checks the list at start-up and a test checks it too.
//
// User-interface thread only.

#include <string>
#include <vector>

// Registers the widget and listing of every built kind (again: a
// registration replaces the one of the same kind), and lets the models take
// their language-dependent texts from the user interface's catalogue.
void RegisterPXWidgetKinds();
// The class tags of kinds that have a model but no widget registered.
std::vector<std::string> PXKindsWithoutWidget();
