/*
 * Defines the out-of-line destructor of the abstract export interface.
 */
#include "files/export/AbsExport.h"

AbsExport::~AbsExport() = default;
