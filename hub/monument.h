#pragma once

#include "core/variable.h"

// The plaza's monument: its trigger marker breathes with the hub's trigger pulse.
class ScrMonument : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrMonument";

    bg::TransformRef Trigger;

    void OnFrame() override;

    static void Describe(bg::FieldList<ScrMonument>& f) { f.Add("Trigger", &ScrMonument::Trigger).Required(); }
};
