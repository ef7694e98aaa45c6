/* A conversion plug-in for the tests and the sample folders, compiled once
 * per behaviour:
 *   NOM_FILTRE     its name in the files it writes;
 *   CONVERTIT      1: converts a source whose first line is "ETRANGER" by
 *                  writing the rest of it to the destination;
 *   SANS_CONVERTI  1: exports no "converti" at all;
 *   PLANTE         1: a source whose first line is "PLANTE" ends the
 *                  process that loaded it (abort), as a plug-in that
 *                  crashes does.
 * Every load appends "charge <name>" to the file named by
 * ZYL_ESSAI_CHARGEMENTS (when set); every call appends "<name>|<path>|
 * <version>|<folder>" to "appels.txt" of the folder it is handed. A source
 * whose first line is "ATTENTE" makes it write "attente.en_cours" in that
 * folder and wait (two minutes at most) for "attente.fin" there; it then
 * declines the file. A source whose first line is "PAUSE" makes a
 * converting plug-in wait the same way, then convert it as an "ETRANGER"
 * one. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wchar.h>

#ifndef PLANTE
#define PLANTE 0
#endif

static void ajoute(const char* fichier, const char* ligne) {
  FILE* f = fopen(fichier, "a");
  if (f == NULL) return;
  fputs(ligne, f);
  fputc('\n', f);
  fclose(f);
}

__attribute__((constructor)) static void charge(void) {
  const char* chargements = getenv("ZYL_ESSAI_CHARGEMENTS");
  if (chargements != NULL) ajoute(chargements, "charge " NOM_FILTRE);
}

#if !SANS_CONVERTI

/* A wide path as the system's bytes (the tests use ASCII paths). */
static void versOctets(const wchar_t* texte, char* octets, size_t taille) {
  size_t i = 0;
  for (; texte[i] != 0 && i + 1 < taille; ++i) octets[i] = (char)texte[i];
  octets[i] = 0;
}

/* Writes "attente.en_cours" in the folder and waits (two minutes at most)
 * for "attente.fin" there. */
static void attend(const char* dos) {
  char enCours[4096 + 32], fin[4096 + 32];
  snprintf(enCours, sizeof enCours, "%s/attente.en_cours", dos);
  snprintf(fin, sizeof fin, "%s/attente.fin", dos);
  ajoute(enCours, NOM_FILTRE);
  for (int i = 0; i < 120 * 50 && access(fin, F_OK) != 0; ++i) usleep(20000);
}

int converti(const wchar_t* source, const wchar_t* destination, const wchar_t* dossier, const char* cheminFiltre,
             const char* versionFiltre, void (*trace)(uint64_t, const char*)) {
  char src[4096], dst[4096], dos[4096], chemin[4096 * 3 + 64];
  (void)trace;
  versOctets(source, src, sizeof src);
  versOctets(destination, dst, sizeof dst);
  versOctets(dossier, dos, sizeof dos);

  snprintf(chemin, sizeof chemin, "%s/appels.txt", dos);
  {
    char ligne[4096 * 2 + 256];
    snprintf(ligne, sizeof ligne, "%s|%s|%s|%s", NOM_FILTRE, cheminFiltre, versionFiltre, dos);
    ajoute(chemin, ligne);
  }

  FILE* entree = fopen(src, "rb");
  if (entree == NULL) return 2;
  char premiere[64] = {0};
  if (fgets(premiere, sizeof premiere, entree) == NULL) {
    fclose(entree);
    return 2;
  }
  if (PLANTE && (strcmp(premiere, "PLANTE\n") == 0 || strcmp(premiere, "PLANTE\r\n") == 0)) abort();
  if (strcmp(premiere, "ATTENTE\n") == 0 || strcmp(premiere, "ATTENTE\r\n") == 0) {
    fclose(entree);
    attend(dos);
    return 3;
  }
  int const pause = strcmp(premiere, "PAUSE\n") == 0 || strcmp(premiere, "PAUSE\r\n") == 0;
  if (CONVERTIT && pause) attend(dos);
  if (!CONVERTIT || (!pause && strcmp(premiere, "ETRANGER\n") != 0 && strcmp(premiere, "ETRANGER\r\n") != 0)) {
    fclose(entree);
    return 1;
  }
  FILE* sortie = fopen(dst, "wb");
  if (sortie == NULL) {
    fclose(entree);
    return 4;
  }
  char tampon[4096];
  size_t lus;
  while ((lus = fread(tampon, 1, sizeof tampon, entree)) > 0) fwrite(tampon, 1, lus, sortie);
  fclose(entree);
  return fclose(sortie) == 0 ? 0 : 5;
}

#else

int autre_chose(void) { return 0; }

#endif
