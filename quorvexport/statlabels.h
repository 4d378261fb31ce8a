#pragma once
// The labels of the statistics dialog's lines, process-wide Strings made by the module's
// start-up: "Num Verts: " and "Num Faces: ". A line is the label followed directly by the
// count, the label's own trailing space between them.
class String;

// Valid between make_stat_labels and destroy_stat_labels.
const String& num_verts_label();
const String& num_faces_label();

// Start-up slot of the labels.
void make_stat_labels();
void destroy_stat_labels();
