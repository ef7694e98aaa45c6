/* The conversion dispatcher: turns a foreign shipment file into a CSV file
 * of the suite with the first conversion plug-in of a folder that accepts
 * it. The interface is C (no name decoration); texts handed to plug-ins
 * and to the trace are UTF-8.
 *
 * A conversion plug-in is a library "<name>.so" of the filters folder (the
 * extension in lower case exactly) that exports, as a C function,
 *   int converti(const wchar_t* source, const wchar_t* destination,
 *                const wchar_t* dossier, const char* cheminFiltre,
 *                const char* versionFiltre, zarpin_trace trace);
 * which returns 0 once it has written destination ("FORMAT CSV ZYL3", ';'
 * as separator), anything else when it does not handle the file. dossier
 * is the dispatcher's dossierTransmis, cheminFiltre the plug-in's own
 * path, versionFiltre its file version ("3.0.12.4") or the text saying why
 * it could not be read, trace the dispatcher's (possibly null).
 *
 * Loading a plug-in runs its code in the calling process: the filters
 * folder must be writable by administrators only. */
#ifndef ZARPIN_CONVERTI_H
#define ZARPIN_CONVERTI_H

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A trace: a level and a NUL-terminated UTF-8 text. */
typedef void (*zarpin_trace)(uint64_t niveau, const char* texte);

/* The export every conversion plug-in provides. */
typedef int (*zarpin_filtre)(const wchar_t* source, const wchar_t* destination, const wchar_t* dossier,
                             const char* cheminFiltre, const char* versionFiltre, zarpin_trace trace);

/* Tries the plug-ins of dossierFiltres one after the other, in name order,
 * each loaded for its attempt only and unloaded before the next; the first
 * that accepts source writes destination and ends the search. After that
 * success trace (when not null) gets, once, level 1 and "Conversion réussie
 * de <source> en utilisant <plug-in>". Returns 0 when a plug-in converted
 * the file, 1 when none did (a missing folder or one without plug-ins
 * included). Nothing a plug-in fails with escapes. */
int converti(const wchar_t* source, const wchar_t* destination, const wchar_t* dossierFiltres,
             const wchar_t* dossierTransmis, zarpin_trace trace);

#ifdef __cplusplus
}
#endif

#endif
