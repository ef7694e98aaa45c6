# Checks that a library of the suite links neither Qt nor the window layer,
# directly or through another library of the suite (the libraries it needs
# that lie in the program folder are checked in turn).
#
#   cmake -DFICHIER=<library> -DDOSSIER=<program folder> -P ZylSansFenetres.cmake
#
# Reads the dynamic section with readelf -d, as the loader would see it.

cmake_minimum_required(VERSION 3.25)

if(NOT FICHIER OR NOT DOSSIER)
  message(FATAL_ERROR "usage: cmake -DFICHIER=<library> -DDOSSIER=<program folder> -P ZylSansFenetres.cmake")
endif()
find_program(READELF readelf)
if(NOT READELF)
  message(FATAL_ERROR "readelf is missing (package binutils)")
endif()

# Qt, the window layer, the controls and the framework's window side.
set(interdits "^(libQt[0-9]*[A-Za-z]*\\.so.*|libzylvcl\\.so|libhurnet\\.so|libmelluneihm\\.so)$")

get_filename_component(nom "${FICHIER}" NAME)
set(a_voir "${FICHIER}")
set(vus "${nom}")
set(chemin_de_${nom} "${nom}")
set(fautes "")
while(a_voir)
  list(POP_FRONT a_voir fichier)
  get_filename_component(courant "${fichier}" NAME)
  execute_process(COMMAND "${READELF}" -d "${fichier}"
    OUTPUT_VARIABLE sortie ERROR_VARIABLE erreur RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "readelf -d ${fichier} failed: ${erreur}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" lignes "${sortie}")
  foreach(ligne IN LISTS lignes)
    string(REGEX REPLACE ".*\\[([^]]*)\\]" "\\1" besoin "${ligne}")
    if(besoin MATCHES "${interdits}")
      list(APPEND fautes "${chemin_de_${courant}} -> ${besoin}")
    elseif(NOT besoin IN_LIST vus AND EXISTS "${DOSSIER}/${besoin}")
      list(APPEND vus "${besoin}")
      list(APPEND a_voir "${DOSSIER}/${besoin}")
      set(chemin_de_${besoin} "${chemin_de_${courant}} -> ${besoin}")
    endif()
  endforeach()
endwhile()

if(fautes)
  list(JOIN fautes "\n  " texte)
  message(FATAL_ERROR "${nom} links the window layer:\n  ${texte}")
endif()
list(JOIN vus ", " texte)
message(STATUS "${nom}: no Qt and no window layer (checked ${texte})")
