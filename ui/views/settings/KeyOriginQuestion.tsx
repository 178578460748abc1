import { useEffect, useId, useRef } from 'react';
import { KeyRound } from 'lucide-react';

interface Props {
  /** The origin the edited address now leads to. */
  to: string;
  /** The origin the stored key was given for. */
  from: string;
  onSend: () => void;
  onCancel: () => void;
}

/**
 * Asks before the stored key goes to another origin than the one it was
 * given for: a mistyped address must not receive it. Cancelling is the
 * default (it has the focus, and Échap answers it).
 */
export function KeyOriginQuestion({ to, from, onSend, onCancel }: Props) {
  const titleId = useId();
  const textId = useId();
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  return (
    <div
      className="alert alert-info key-origin-question"
      role="alertdialog"
      aria-labelledby={titleId}
      aria-describedby={textId}
      onKeyDown={(event) => {
        if (event.key === 'Escape') {
          event.preventDefault();
          onCancel();
        }
      }}
    >
      <KeyRound size={18} />
      <div>
        <p id={titleId} className="key-origin-title">
          Envoyer la clé enregistrée à {to} ?
        </p>
        <p id={textId}>La clé de ce site a été donnée pour {from}. Sans votre accord, elle n’est envoyée nulle part ailleurs.</p>
        <div className="form-actions">
          <button type="button" className="btn btn-primary" onClick={onSend}>
            Envoyer la clé
          </button>
          <button type="button" className="btn" ref={cancel} onClick={onCancel}>
            Annuler
          </button>
        </div>
      </div>
    </div>
  );
}
