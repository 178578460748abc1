import { truncateForDisplay } from '../format';

/** The store's error under a view's header; an empty or absent message shows nothing. */
export function ErrorAlert({ message }: { message: string | null }) {
  if (typeof message !== 'string' || message === '') return null;
  // A site's message can be of any length; it is cut like every text from a site.
  return <div className="alert alert-error">{truncateForDisplay(message)}</div>;
}
