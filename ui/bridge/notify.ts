// Desktop notifications through the shell, and the word it sends back when
// one is clicked. Outside the shell there are none: the in-app list is all.
import { hostAvailable, invoke } from './host';

/** The event the shell dispatches on the window when a notification is activated; its detail is the target's text. */
export const NOTIFICATION_OPENED = 'crawlwatch-notification-opened';

/**
 * Shows a notification; activating it brings the window forward and hands
 * `target` back (see onNotificationOpened). A refusal is left unsaid: the
 * alert is in the in-app list anyway.
 */
export async function sendNotification(title: string, body: string, target: unknown): Promise<boolean> {
  if (!hostAvailable()) return false;
  try {
    await invoke('notification_send', { title, body, target: JSON.stringify(target) });
    return true;
  } catch {
    return false;
  }
}

/** Calls `opened` with the target of each notification activated, read as JSON; null when it is not. */
export function onNotificationOpened(opened: (target: unknown) => void): () => void {
  const listener = (event: Event): void => {
    const detail = (event as CustomEvent<unknown>).detail;
    let target: unknown = null;
    try {
      target = typeof detail === 'string' ? JSON.parse(detail) : null;
    } catch {
      target = null;
    }
    opened(target);
  };
  window.addEventListener(NOTIFICATION_OPENED, listener);
  return () => window.removeEventListener(NOTIFICATION_OPENED, listener);
}
