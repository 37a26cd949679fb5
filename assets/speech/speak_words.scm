;; SPDX-FileCopyrightText: 2026 Zandavo developers
;; SPDX-License-Identifier: GPL-3.0-or-later

;; Says each word alone with Festival's HTS voice cmu_us_slt_arctic_hts and writes it to
;; OUT_DIR/WORD.wav; prints one line per word: the word, then each phone with the time it ends at,
;; in seconds ("thirteen pau:0.165 th:0.265 er:0.450 ..."). assets/make_speech.sh cuts the pieces there.
;;     festival --script assets/speech/speak_words.scm OUT_DIR WORD...

;; --script skips Festival's start-up files, which set up the voices
(load (path-append datadir "init.scm"))
(voice_cmu_us_slt_arctic_hts)

(define (say-word dir word)
  ;; an argument comes as a symbol; as text, a phrase is read as its words
  (let ((utt (utt.synth (eval (list 'Utterance 'Text (format nil "%s" word))))))
    (utt.save.wave utt (path-append dir (string-append word ".wav")) 'riff)
    (format t "%s" word)
    (mapcar (lambda (seg) (format t " %s:%f" (item.name seg) (item.feat seg "end")))
            (utt.relation.items utt 'Segment))
    (format t "\n")))

(mapcar (lambda (word) (say-word (car argv) word)) (cdr argv))
